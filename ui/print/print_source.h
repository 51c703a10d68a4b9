#pragma once

#include "document.h"

#include <QString>

#include <functional>

class SciEditor;

// What the user chose to print.
struct PrintOptions {
    // The numbers of the lines in a margin at the left of the text.
    bool lineNumbers = false;
    // Only the text selected in the window, when it has a selection; an
    // HTML window printed as its page prints all of it.
    bool selectionOnly = false;
    // An HTML window: the page it makes, or its markup as text.
    enum class Html { Page, Markup } html = Html::Page;
    // The pages printed, counted from 1, as the print dialog's range gives
    // them; 0: from the first, or to the last. Each keeps its number of all.
    int fromPage = 0;
    int toPage = 0;
};

// The window to print.
struct PrintSource {
    // The window's editor: its text, selection, font and colours.
    SciEditor *editor = nullptr;
    // In the header of every page.
    QString caption;
    DocumentKind kind = DocumentKind::Text;
    // An HTML window printed as its page: the page as the preview draws it,
    // and the folder its relative names of pictures and style sheets are
    // found from (empty: an untitled document, none are).
    QString pageHtml;
    QString baseFolder;
};

// Told after each page laid out (total 0: the pages are still being
// counted) and after each page painted (done of total); false stops the work.
// Whoever shows it keeps the program answering: the printing itself never
// processes events.
using PrintProgress = std::function<bool(int done, int total)>;

struct PrintResult {
    enum class Status { Done, Cancelled, Failed } status = Status::Done;
    // Failed: the system's words for why.
    QString reason;
    int pages = 0;
    bool ok() const { return status == Status::Done; }
};
