#include "document/pagechecker.h"

#include "document/editordocument.h"
#include "document/editortheme.h"

#include <Qsci/qsciscintilla.h>

#include <QFontMetrics>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

using B = QsciScintillaBase;

PageChecker::PageChecker(EditorDocument &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_editor(document.Text1())
    , m_process([this](const PageCheckProcess::Outcome &outcome) { checkDone(m_checkedGeneration, outcome); })
{
    setUpIndicators();

    send(B::SCI_SETMOUSEDWELLTIME, kDwellMs);
    connect(m_editor, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int, int x, int y) {
        const QString text = toolTipAt(x, y);
        if (!text.isEmpty())
            showToolTip(QPoint(x, y), text);
    });
    connect(m_editor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });

    // Every change of the text, and a whole new one when a page is opened
    // (which the component announces as no insertion). Large pages get only
    // the notifications before a change, which is all that is needed here:
    // the check runs well after the change is made.
    connect(&m_document, &EditorDocument::textChanged, this, &PageChecker::textChanged);

    m_delay.setSingleShot(true);
    // A coarse timer may fire a twentieth late, which a 1 MB page cannot spare.
    m_delay.setTimerType(Qt::PreciseTimer);
    connect(&m_delay, &QTimer::timeout, this, &PageChecker::startCheck);

    // One lookup at a time: a newer one makes the queued ones give up.
    m_linkThreads.setMaxThreadCount(1);
    m_folderDelay.setSingleShot(true);
    connect(&m_folderDelay, &QTimer::timeout, this, &PageChecker::recheckLinks);
    // A folder's change comes as a burst (a copy, a save through a temporary file).
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_folderDelay.start(kFolderDelayMs); });

    // The text may already be there.
    m_delay.start(delayMs());
}

PageChecker::~PageChecker()
{
    m_linkRequest->store(0);
    m_linkThreads.clear();
    m_linkThreads.waitForDone();
}

void PageChecker::setUpIndicators()
{
    // A number of its own: the component's allocation does not know the tag highlight's.
    m_indicator = m_editor->indicatorDefine(QsciScintilla::SquiggleIndicator, kIndicator);
    m_marker = m_editor->markerDefine(QsciScintilla::Circle);
    // The theme's colours, readable on a light page and on a dark one, and
    // again whenever the palette changes.
    auto colour = [this] {
        const EditorTheme::PageCheckColours colours = EditorTheme::pageCheckColours(m_editor);
        m_editor->setIndicatorForegroundColor(colours.underline, m_indicator);
        m_editor->setMarkerBackgroundColor(colours.markerFill, m_marker);
        m_editor->setMarkerForegroundColor(colours.markerOutline, m_marker);
    };
    colour();
    if (EditorTheme *theme = EditorTheme::of(m_editor))
        connect(theme, &EditorTheme::applied, this, colour);

    // A narrow margin that is always there, so the text does not move when
    // the first problem appears or the last one goes.
    m_editor->setMarginType(kMarkerMargin, QsciScintilla::SymbolMargin);
    m_editor->setMarginMarkerMask(kMarkerMargin, 1 << m_marker);
    m_editor->setMarginWidth(kMarkerMargin, QFontMetrics(m_editor->font()).height());
    m_editor->setMarginType(kNoteMargin, QsciScintilla::TextMargin);
    m_editor->setMarginMarkerMask(kNoteMargin, 0);
    m_editor->setMarginWidth(kNoteMargin, 0);
}

QString PageChecker::tooLargeText()
{
    return QStringLiteral("This page is larger than %1 MB, so it is not checked for mistakes.")
        .arg(PageCheck::kMaxBytes / (1024 * 1024));
}

QString PageChecker::tooDeepText()
{
    return QStringLiteral("This page nests its elements too deeply to be checked for mistakes.");
}

QString PageChecker::failureText(PageCheckProcess::Failure failure, const PageCheckProcess &process)
{
    using Failure = PageCheckProcess::Failure;
    const QString again = QStringLiteral(" It is checked again after the next change.");
    switch (failure) {
    case Failure::NotStarted:
        return QStringLiteral("The page checker (%1) could not be started, so this page is not checked for mistakes.")
                   .arg(process.helperPath()) +
               again;
    case Failure::TimedOut:
        return QStringLiteral("Checking this page took longer than %1 seconds and was stopped, so it is not "
                              "checked for mistakes.")
                   .arg(double(process.timeLimitMs()) / 1000.0) +
               again;
    case Failure::OutOfMemory:
        return QStringLiteral("Checking this page needed more than %1 MB of memory and was stopped, so it is not "
                              "checked for mistakes.")
                   .arg(PageCheckWire::kTidyMemoryBytes / (1024 * 1024)) +
               again;
    case Failure::Crashed:
    case Failure::None: break;
    }
    return QStringLiteral("The page checker failed on this page, so it is not checked for mistakes.") + again;
}

long PageChecker::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

int PageChecker::delayMs() const { return std::max(kMinDelayMs, kShownAfterMs - m_lastCheckMs); }

void PageChecker::textChanged() { m_delay.start(delayMs()); }

void PageChecker::checkNow()
{
    m_delay.stop();
    startCheck();
}

void PageChecker::startCheck()
{
    if (m_running) {
        m_again = true;
        return;
    }
    const quint64 generation = m_document.textChangeCount();
    // The text's own size: the editor's holds a display break every few
    // thousand bytes of a long line.
    if (m_document.byteLength() > PageCheck::kMaxBytes) {
        // No copy, no helper and no lookups for a page that is not checked anyway.
        ++*m_linkRequest;
        m_tidyGeneration = m_linkGeneration = generation;
        m_tidyResult = {PageCheck::Status::TooLarge, {}};
        m_tidyFailure.clear();
        m_linkResult = {};
        watchFolders({});
        present();
        return;
    }
    m_running = true;
    m_checkedGeneration = generation;
    // The copy leaves the editor's buffer as it is, so the next keystroke
    // does not pay for making it one piece.
    const QByteArray utf8 = m_document.utf8Copy();
    startLinks(generation, utf8);
    m_process.start(utf8);
}

void PageChecker::recheckLinks()
{
    m_folderDelay.stop();
    if (m_document.byteLength() > PageCheck::kMaxBytes)
        return;
    startLinks(m_document.textChangeCount(), m_document.utf8Copy());
}

void PageChecker::startLinks(quint64 generation, const QByteArray &utf8)
{
    const quint64 request = ++*m_linkRequest;
    const QString pageFile = m_pageFile ? m_pageFile() : QString();
    m_linkThreads.start([this, latest = m_linkRequest, request, generation, utf8, pageFile] {
        if (latest->load() != request)
            return;
        const LinkCheck::Result result = LinkCheck::check(QString::fromUtf8(utf8), pageFile);
        if (latest->load() != request)
            return;
        // The destructor waits for this task, so the checker is still there.
        QMetaObject::invokeMethod(
            this, [this, request, generation, result] { linksDone(request, generation, result); },
            Qt::QueuedConnection);
    });
}

void PageChecker::linksDone(quint64 request, quint64 generation, const LinkCheck::Result &result)
{
    if (request != m_linkRequest->load())
        return;
    m_linkGeneration = generation;
    m_linkResult = result;
    watchFolders(result.folders);
    present();
}

void PageChecker::watchFolders(const QStringList &folders)
{
    const QStringList watched = m_watcher.directories();
    QStringList gone;
    for (const QString &folder : watched) {
        if (!folders.contains(folder))
            gone << folder;
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString &folder : folders) {
        if (!watched.contains(folder))
            added << folder;
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

void PageChecker::checkDone(quint64 generation, const PageCheckProcess::Outcome &outcome)
{
    m_running = false;
    m_lastCheckMs = outcome.failure == PageCheckProcess::Failure::None ? outcome.elapsedMs : 0;
    m_tidyGeneration = generation;
    m_tidyResult = outcome.result;
    m_tidyFailure =
        outcome.failure == PageCheckProcess::Failure::None ? QString() : failureText(outcome.failure, m_process);
    present();
    if (m_again) {
        m_again = false;
        startCheck();
    }
}

void PageChecker::present()
{
    // The user has typed on since the copy was taken: that page is gone, and
    // the change that made it go has started the delay for the next check.
    const quint64 now = m_document.textChangeCount();
    if (m_tidyGeneration != now || m_linkGeneration != now)
        return;
    PageCheck::Result merged = m_tidyResult;
    if (!m_linkResult.problems.isEmpty()) {
        merged.problems += m_linkResult.problems;
        std::stable_sort(merged.problems.begin(), merged.problems.end(),
                         [](const PageProblem &a, const PageProblem &b) { return a.start < b.start; });
    }
    showResult(merged, m_tidyFailure);
}

void PageChecker::showResult(const PageCheck::Result &result, const QString &failure)
{
    clearShown();
    m_status = result.status;
    m_problems = result.problems;
    if (m_status == PageCheck::Status::TooLarge)
        showNote(notCheckedText(), tooLargeText());
    else if (m_status == PageCheck::Status::TooDeep)
        showNote(notCheckedText(), tooDeepText());
    else if (m_status == PageCheck::Status::Failed)
        showNote(notCheckedText(), failure);
    else if (m_linkResult.unsaved)
        showNote(LinkCheck::unsavedText(), LinkCheck::unsavedText());
    send(B::SCI_SETINDICATORCURRENT, m_indicator);
    long markedLine = -1;
    for (qsizetype i = 0; i < m_problems.size(); ++i) {
        const PageProblem &problem = m_problems[i];
        const long start = long(m_document.bytePosition(problem.start));
        const long end = long(m_document.bytePosition(problem.start + problem.length));
        // The value says which problem the underline belongs to, wherever edits move it.
        send(B::SCI_SETINDICATORVALUE, long(i + 1));
        send(B::SCI_INDICATORFILLRANGE, start, std::max(1L, end - start));
        const long line = send(B::SCI_LINEFROMPOSITION, start);
        if (line != markedLine)
            send(B::SCI_MARKERADD, line, m_marker);
        markedLine = line;
    }
    emit checked();
}

void PageChecker::clearShown()
{
    send(B::SCI_SETINDICATORCURRENT, m_indicator);
    send(B::SCI_INDICATORCLEARRANGE, 0, send(B::SCI_GETLENGTH));
    send(B::SCI_MARKERDELETEALL, m_marker);
    if (!m_note.isEmpty()) {
        m_note.clear();
        m_noteShown.clear();
        m_editor->clearMarginText();
        m_editor->setMarginWidth(kNoteMargin, 0);
    }
}

// Once, on the first line, in a margin of its own that is there only then.
void PageChecker::showNote(const QString &marginText, const QString &note)
{
    m_note = note;
    m_noteShown = marginText;
    m_editor->setMarginText(0, marginText, B::STYLE_LINENUMBER);
    const QByteArray text = marginText.toUtf8();
    const long width = m_editor->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, text.constData());
    m_editor->setMarginWidth(kNoteMargin, int(width) + QFontMetrics(m_editor->font()).averageCharWidth() * 2);
}

std::vector<long> PageChecker::problemStarts() const
{
    std::vector<long> starts;
    const long length = send(B::SCI_GETLENGTH);
    long position = 0;
    while (position < length) {
        const long end = send(B::SCI_INDICATOREND, m_indicator, position);
        if (send(B::SCI_INDICATORVALUEAT, m_indicator, position) != 0)
            starts.push_back(position);
        if (end <= position)
            break;
        position = end;
    }
    return starts;
}

void PageChecker::NextProblem() { goTo(true); }
void PageChecker::PreviousProblem() { goTo(false); }

void PageChecker::goTo(bool forward)
{
    const std::vector<long> starts = problemStarts();
    if (starts.empty())
        return;
    const long caret = send(B::SCI_GETCURRENTPOS);
    long target;
    if (forward) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), caret);
        target = next == starts.end() ? starts.front() : *next;
    } else {
        const auto previous = std::lower_bound(starts.begin(), starts.end(), caret);
        target = previous == starts.begin() ? starts.back() : *std::prev(previous);
    }
    m_document.FocusEditor();
    send(B::SCI_GOTOPOS, target);
    // The message where the caret now is, for those who came by keyboard.
    const QString message = messageAt(target);
    if (message.isEmpty())
        return;
    const QPoint at(int(send(B::SCI_POINTXFROMPOSITION, 0, target)),
                    int(send(B::SCI_POINTYFROMPOSITION, 0, target) + send(B::SCI_TEXTHEIGHT, 0)));
    showToolTip(at, message);
}

void PageChecker::showToolTip(QPoint at, const QString &text) const
{
    QToolTip::showText(m_editor->viewport()->mapToGlobal(at), toolTipHtml(text), m_editor->viewport());
}

QString PageChecker::toolTipHtml(const QString &text)
{
    // The tool tip takes a text that starts with a tag for rich text, and
    // wraps rich text at a quarter of the screen's width: escaped, the
    // words read as they are, and a word joiner after each slash keeps "</"
    // with its name and a path in one piece, which would otherwise break
    // after every folder.
    return Qt::convertFromPlainText(QString(text).replace(u'/', QStringLiteral("/\u2060")), Qt::WhiteSpacePre);
}

QString PageChecker::messageAt(long bytePosition) const
{
    const long value = send(B::SCI_INDICATORVALUEAT, m_indicator, bytePosition);
    if (value < 1 || value > m_problems.size())
        return {};
    return m_problems[value - 1].message;
}

QString PageChecker::messagesOnLine(long line) const
{
    const long from = send(B::SCI_POSITIONFROMLINE, line);
    const long to = send(B::SCI_GETLINEENDPOSITION, line);
    QStringList messages;
    long position = from;
    while (position <= to) {
        const QString message = messageAt(position);
        if (!message.isEmpty() && !messages.contains(message))
            messages << message;
        const long end = send(B::SCI_INDICATOREND, m_indicator, position);
        if (end <= position)
            break;
        position = end;
    }
    return messages.join(QLatin1Char('\n'));
}

QString PageChecker::toolTipAt(int x, int y) const
{
    int left = 0;
    for (int margin = 0; margin <= kNoteMargin; ++margin) {
        const int width = m_editor->marginWidth(margin);
        if (x >= left && x < left + width) {
            const long line = send(B::SCI_LINEFROMPOSITION, send(B::SCI_POSITIONFROMPOINT, 0, y));
            if (margin == kNoteMargin)
                return line == 0 ? m_note : QString();
            if (margin == kMarkerMargin)
                return messagesOnLine(line);
            return {};
        }
        left += width;
    }
    const long position = send(B::SCI_CHARPOSITIONFROMPOINTCLOSE, x, y);
    if (position < 0)
        return {};
    return messageAt(position);
}
