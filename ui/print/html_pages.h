#pragma once

#include "page_body.h"

#include <QTextDocument>

#include <memory>

// The page an HTML window makes, drawn as the preview draws it (Qt's rich
// text), laid out on pages of paper. Pictures and style sheets come from
// local files only, as in the preview: a relative name from the page's
// folder, file:/// names and absolute paths as they are; regular files only,
// within bounds; nothing from the network.
class PageDocument : public QTextDocument {
    Q_OBJECT

public:
    // folder: where relative names are found; empty for none.
    explicit PageDocument(const QString &folder, QObject *parent = nullptr);

    // Files larger than this are not read, and a page reads no more than
    // kPageLimit in all; past it, pictures are left out.
    static constexpr qint64 kResourceLimit = qint64(64) << 20;
    static constexpr qint64 kPageLimit = qint64(128) << 20;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_folder;
    qint64 m_spent = 0;
};

class HtmlPages : public PageBody {
public:
    HtmlPages(const QString &html, const QString &folder);
    ~HtmlPages() override;

    bool layOut(QPainter &painter, const QRect &area, const std::function<bool(int pages)> &counted) override;
    int pageCount() const override;
    void paint(QPainter &painter, const QRect &area, int page) override;

private:
    QString m_html;
    std::unique_ptr<PageDocument> m_document;
};
