/*
 * Builds the modeless Find and Replace window, which stays open beside the documents. Each button
 * runs one FindCommands member on the request read from the controls. Before that, it moves the
 * typed texts to the top of their history lists, and afterwards it shows the returned message
 * under the controls. A short single-shot timer gathers changes to the search text and the
 * matching options. It then emits matchesToMark with the current request, or with nothing while
 * the window is hidden, so the documents can mark matches. Hiding the window also gives the keys
 * back to the active document.
 */
#include "find_form.h"

#include "dialog_frame.h"
#include "menu_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// An editable box whose own Enter never adds a row (NoInsert): only remember() orders the history,
// which holds at most kHistoryLength texts.
QComboBox *historyBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxCount(FindForm::kHistoryLength);
    // Wide enough for 28 characters, whatever the history holds.
    box->setMinimumContentsLength(28);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Text of any length, as a line of a document may be long.
    box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

} // namespace

FindForm::FindForm(FindCommands &commands, std::function<QWidget *()> activeDocument, QWidget *parent)
    : QDialog(parent), m_commands(commands), m_activeDocument(std::move(activeDocument)),
      m_find(historyBox(this, QStringLiteral("FindText"))), m_replace(historyBox(this, QStringLiteral("ReplaceText"))),
      m_matchCase(MakeCheckBox(this, QStringLiteral("MatchCase"), QStringLiteral("С учетом &регистра"))),
      m_wholeWord(MakeCheckBox(this, QStringLiteral("WholeWord"), QStringLiteral("&Слово целиком"))),
      m_regex(MakeCheckBox(this, QStringLiteral("RegularExpression"), QStringLiteral("Регулярное в&ыражение"))),
      m_yoAsYe(MakeCheckBox(this, QStringLiteral("YoAsYe"), QStringLiteral("&Е и Ё не различать"))),
      m_inSelection(MakeCheckBox(this, QStringLiteral("InSelection"), QStringLiteral("&Только в выделенном"))),
      m_down(new QRadioButton(QStringLiteral("&Вниз"), this)), m_up(new QRadioButton(QStringLiteral("Ввер&х"), this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("find_form"));
    setWindowTitle(QStringLiteral("Поиск и замена"));
    // Beside the documents, not over them: the user goes on typing in a
    // document while it stays open.
    setModal(false);
    // No minimise or maximise box; with no fixed-size constraint, unlike the modal dialogs, the
    // window can be resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *findLabel = new QLabel(QStringLiteral("&Найти:"), this);
    findLabel->setBuddy(m_find);
    m_find->setAccessibleName(QStringLiteral("Найти:"));
    auto *replaceLabel = new QLabel(QStringLiteral("&Заменить на:"), this);
    replaceLabel->setBuddy(m_replace);
    m_replace->setAccessibleName(QStringLiteral("Заменить на:"));

    m_down->setObjectName(QStringLiteral("Down"));
    m_up->setObjectName(QStringLiteral("Up"));
    m_down->setChecked(true);
    auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
    direction->setObjectName(QStringLiteral("Direction"));
    auto *directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(m_down);
    directionRow->addWidget(m_up);

    QPushButton *findNext = MakeButton(this, QStringLiteral("FindNext"), QStringLiteral("Найти &далее"));
    QPushButton *replace = MakeButton(this, QStringLiteral("Replace"), QStringLiteral("За&менить"));
    QPushButton *replaceAll = MakeButton(this, QStringLiteral("ReplaceAll"), QStringLiteral("З&аменить все"));
    QPushButton *everywhere =
        MakeButton(this, QStringLiteral("ReplaceInAllDocuments"), QStringLiteral("Заменить во всех д&окументах"));
    QPushButton *close = MakeButton(this, QStringLiteral("Close"), QStringLiteral("За&крыть"));
    for (QPushButton *each : {findNext, replace, replaceAll, everywhere, close})
        each->setAutoDefault(false);
    // Enter in the boxes finds the next match.
    findNext->setDefault(true);

    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFocusPolicy(Qt::NoFocus);
    // Keeps room for two lines even while empty.
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing() * 2);

    auto *fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(m_replace, 1, 1);
    auto *options = new QVBoxLayout;
    for (QCheckBox *box : {m_matchCase, m_wholeWord, m_regex, m_yoAsYe, m_inSelection})
        options->addWidget(box);
    options->addWidget(direction);
    fields->addLayout(options, 2, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {findNext, replace, replaceAll, everywhere, close})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(fields, 1);
    columns->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_status);

    connect(findNext, &QPushButton::clicked, this, [this] { run(&FindCommands::findNext); });
    connect(replace, &QPushButton::clicked, this, [this] { run(&FindCommands::replace); });
    connect(replaceAll, &QPushButton::clicked, this, [this] { run(&FindCommands::replaceAll); });
    connect(everywhere, &QPushButton::clicked, this, [this] { run(&FindCommands::replaceInAllDocuments); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Every access key on either layout of the keyboard; Alt with a letter
    // is never typed into a box.
    new DialogKeys(this);

    // The marks follow what is searched for.
    m_refresh.setSingleShot(true);
    // Each restart pushes the timeout back, so a burst of keystrokes marks matches once, 40 ms
    // after the last one.
    m_refresh.setInterval(40);
    connect(&m_refresh, &QTimer::timeout, this, &FindForm::refreshMarks);
    connect(m_find, &QComboBox::editTextChanged, this, &FindForm::refreshSoon);
    // Only these four change what matches; InSelection and the direction do not restart the timer.
    for (QCheckBox *box : {m_matchCase, m_wholeWord, m_regex, m_yoAsYe})
        connect(box, &QCheckBox::toggled, this, &FindForm::refreshSoon);
    // A status from an earlier search no longer says anything about a new one.
    connect(m_find, &QComboBox::editTextChanged, m_status, &QLabel::clear);
}

void FindForm::open(const QString &findText)
{
    // An empty text keeps whatever the find box held from the last search.
    if (!findText.isEmpty())
        m_find->setEditText(findText);
    // Works for a first opening and for a window already open behind others: it is brought forward
    // and given the keys, and the find text is selected so that typing replaces it.
    show();
    raise();
    activateWindow();
    m_find->setFocus();
    m_find->lineEdit()->selectAll();
    refreshSoon();
}

FindRequest FindForm::request() const
{
    FindRequest request;
    request.findText = m_find->currentText();
    request.replaceText = m_replace->currentText();
    request.options.matchCase = m_matchCase->isChecked();
    request.options.wholeWord = m_wholeWord->isChecked();
    request.options.regex = m_regex->isChecked();
    request.options.yoAsYe = m_yoAsYe->isChecked();
    request.inSelection = m_inSelection->isChecked();
    request.upward = m_up->isChecked();
    return request;
}

void FindForm::showOutcome(const FindOutcome &outcome)
{
    m_status->setStyleSheet(outcome.refused ? QStringLiteral("color: #B00000") : QString());
    m_status->setText(outcome.message);
    m_status->setAccessibleName(outcome.message);
}

void FindForm::remember(QComboBox *box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    // The latest first, each text once.
    const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Example: with rows [b, a, c] and text a, at is 1, so a is removed and put first, giving [a,
    // b, c]; with text b, which is already first, nothing changes. Matching is exact and
    // case-sensitive, so Abc and abc are kept apart.
    if (at == 0)
        return;
    if (at > 0)
        box->removeItem(at);
    box->insertItem(0, text);
    // Once the list is full, a new text pushes the oldest row out.
    while (box->count() > kHistoryLength)
        box->removeItem(box->count() - 1);
    // The edit keeps showing the same text, now as row 0.
    box->setCurrentIndex(0);
}

void FindForm::run(FindOutcome (FindCommands::*command)(const FindRequest &))
{
    // The request is read before the histories are reordered.
    const FindRequest asked = request();
    remember(m_find);
    // Only the replacing commands record the replacement text.
    if (command != &FindCommands::findNext)
        remember(m_replace);
    showOutcome((m_commands.*command)(asked));
    refreshSoon();
}

// Searches in the direction given rather than the one chosen in the window, and hands the outcome
// to the caller instead of showing it.
FindOutcome FindForm::searchAgain(bool upward)
{
    FindRequest asked = request();
    asked.upward = upward;
    remember(m_find);
    const FindOutcome outcome = m_commands.findNext(asked);
    refreshSoon();
    return outcome;
}

void FindForm::refreshSoon()
{
    m_refresh.start();
}

void FindForm::refreshMarks()
{
    m_refresh.stop();
    // While the window is hidden it asks for no marks at all.
    Q_EMIT matchesToMark(isVisible() ? std::optional<FindRequest>(request()) : std::nullopt);
}

void FindForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refreshSoon();
}

void FindForm::hideEvent(QHideEvent *event)
{
    // Stopped first, so no late timeout marks again after the clearing below.
    m_refresh.stop();
    Q_EMIT matchesToMark(std::nullopt);
    QDialog::hideEvent(event);
    // Closed by the user: the keys go back to the document, not to whatever
    // window is next. (Hidden with the minimised main window: nothing to give.)
    if (event->spontaneous())
        return;
    if (QWidget *frame = parentWidget()) {
        frame->activateWindow();
        if (QWidget *document = m_activeDocument())
            document->setFocus();
    }
}
