#include "document/spellchecker.h"

#include "core/writing/spellingwords.h"
#include "document/editordocument.h"
#include "document/editortheme.h"
#include "document/markuplexer.h"

#include <Qsci/qsciscintilla.h>

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

using B = QsciScintillaBase;

struct SpellChecker::Result
{
    quint64 generation = 0;
    // Dictionary names tried, and the one used (empty: none there).
    QStringList names;
    QString language;
    // Byte offsets in the text.
    std::vector<SpellingWords::Word> misspelt;
};

// Checks words on the spelling thread with a dictionary of its own, and
// keeps what each word came to until the dictionary or its lists change.
class SpellingWorker : public QObject
{
public:
    // The words of `stretch`, which starts at `offset` in the page; the
    // page's language from its `head`.
    SpellChecker::Result check(const QByteArray &head, const QByteArray &stretch, qsizetype offset,
                               MarkupColouring::LineState state, const SpellChecker::NamesFor &namesFor)
    {
        SpellChecker::Result result;
        result.names = namesFor(SpellingWords::pageLanguage(head));
        if (!m_dictionary.use(result.names))
            return result;
        if (m_dictionary.name() != m_known.name) {
            m_known.words.clear();
            m_known.name = m_dictionary.name();
        }
        result.language = m_dictionary.name();
        for (const SpellingWords::Word &word : SpellingWords::readerWords(stretch, state)) {
            const QByteArray bytes = QByteArrayView(stretch).sliced(word.start, word.end - word.start).toByteArray();
            auto known = m_known.words.constFind(bytes);
            if (known == m_known.words.cend())
                known = m_known.words.insert(bytes, m_dictionary.isKnown(bytes));
            if (!*known)
                result.misspelt.push_back({offset + word.start, offset + word.end});
        }
        return result;
    }

    // Known from now on (the other dictionary keeps it for later runs).
    void learn(const QByteArray &word)
    {
        m_dictionary.ignore(word);
        m_known.words.remove(word);
    }

private:
    SpellingDictionary m_dictionary;
    struct
    {
        QString name;
        QHash<QByteArray, bool> words;
    } m_known;
};

SpellChecker::SpellChecker(EditorDocument &document)
    : QObject(document.Text1())
    , m_document(document)
    , m_editor(document.Text1())
    , m_worker(new SpellingWorker)
    , m_names([locale = QLocale::system().name()](QByteArrayView pageLanguage) {
        return SpellingWords::dictionaryNames(pageLanguage, locale);
    })
{
    setObjectName(QStringLiteral("SpellChecker"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);

    m_editor->indicatorDefine(QsciScintilla::SquigglePixmapIndicator, kIndicator);
    colour();
    if (EditorTheme *theme = EditorTheme::of(m_editor))
        connect(theme, &EditorTheme::applied, this, &SpellChecker::colour);
    m_editor->setMarginType(kNoteMargin, QsciScintilla::SymbolMargin);
    m_editor->setMarginWidth(kNoteMargin, 0);

    connect(m_editor, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int, int x, int y) {
        if (m_note.isEmpty() || send(B::SCI_LINEFROMPOSITION, send(B::SCI_POSITIONFROMPOINT, x, y)) != 0)
            return;
        int left = 0;
        for (int margin = 0; margin < kNoteMargin; ++margin)
            left += m_editor->marginWidth(margin);
        if (x >= left && x < left + m_editor->marginWidth(kNoteMargin))
            QToolTip::showText(m_editor->viewport()->mapToGlobal(QPoint(x, y)), m_note, m_editor->viewport());
    });

    connect(&m_document, &EditorDocument::textChanged, this, [this] { m_delay.start(kDelayMs); });
    // Another page: none of its lines has been checked.
    connect(&m_document, &EditorDocument::textStarted, this, [this] { m_checkedFirst = m_checkedEnd = -1; });
    // A large page is checked only near the view: a scroll brings other lines.
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if ((updated & B::SC_UPDATE_V_SCROLL) && m_document.isLargeText())
            viewMoved();
    });
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &SpellChecker::startCheck);
    m_delay.start(kDelayMs);
}

SpellChecker::~SpellChecker()
{
    // A check under way ends first (it takes milliseconds); its result is not shown.
    m_thread.quit();
    m_thread.wait();
}

SpellChecker *SpellChecker::of(const QsciScintilla *editor)
{
    return editor ? editor->findChild<SpellChecker *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool SpellChecker::showContextMenu(QsciScintilla *editor, QContextMenuEvent *event)
{
    SpellChecker *checker = of(editor);
    if (!checker)
        return false;
    QPoint point = event->pos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        // From the keyboard: the word at the caret.
        const long caret = checker->send(B::SCI_GETCURRENTPOS);
        point = QPoint(int(checker->send(B::SCI_POINTXFROMPOSITION, 0, caret)),
                       int(checker->send(B::SCI_POINTYFROMPOSITION, 0, caret)));
    }
    QMenu *menu = checker->contextMenuAt(point);
    if (!menu)
        return false;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    return true;
}

QString SpellChecker::noDictionaryText(const QStringList &names)
{
    return QStringLiteral("No dictionary is installed for %1, so the words of this page are not checked for "
                          "spelling.")
        .arg(names.join(QStringLiteral(", ")));
}

void SpellChecker::setDictionaryNames(NamesFor names) { m_names = std::move(names); }

long SpellChecker::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

namespace {

QColor styleColour(long bgr) { return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff)); }

} // namespace

void SpellChecker::colour()
{
    // Red, lighter on a dark page; apart from the page check's colours.
    const bool dark = styleColour(send(B::SCI_STYLEGETBACK, B::STYLE_DEFAULT)).lightness() < 128;
    m_editor->setIndicatorForegroundColor(dark ? QColor(0xff, 0x70, 0x70) : QColor(0xd0, 0x10, 0x10), kIndicator);
    if (m_noteMarker >= 0)
        defineNoteMarker();
}

// The note's words as a picture, in the line numbers' colour: a marker in a
// margin of its own shows it.
void SpellChecker::defineNoteMarker()
{
    const QFont font = m_editor->font();
    const QFontMetrics metrics(font);
    const int lineHeight = int(send(B::SCI_TEXTHEIGHT, 0));
    const qreal ratio = m_editor->devicePixelRatioF();
    QImage image(QSize(metrics.horizontalAdvance(noteText()) + metrics.averageCharWidth() * 2,
                       std::max(lineHeight, metrics.height())) *
                     ratio,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(styleColour(send(B::SCI_STYLEGETFORE, B::STYLE_LINENUMBER)));
    painter.drawText(QRectF(QPointF(0, 0), image.deviceIndependentSize()), Qt::AlignCenter, noteText());
    painter.end();
    m_noteMarker = m_editor->markerDefine(image, m_noteMarker);
    m_noteWidth = int(image.deviceIndependentSize().width());
}

void SpellChecker::checkNow()
{
    m_delay.stop();
    startCheck();
}

void SpellChecker::viewMoved()
{
    // Lines that were never checked are in view (a jump, a long scroll):
    // checked now, which also takes in an edit still waiting for its pause.
    // Within the stretch, its underlines are there already; the stretch
    // follows the view after a pause.
    if (!viewIsChecked())
        checkNow();
    else if (!m_delay.isActive())
        m_delay.start(kScrollDelayMs);
}

bool SpellChecker::viewIsChecked() const
{
    if (m_checkedFirst < 0)
        return false;
    const long firstVisible = send(B::SCI_GETFIRSTVISIBLELINE);
    const long firstLine = send(B::SCI_DOCLINEFROMVISIBLE, firstVisible);
    const long lastLine = send(B::SCI_DOCLINEFROMVISIBLE, firstVisible + send(B::SCI_LINESONSCREEN));
    return firstLine >= m_checkedFirst && lastLine < m_checkedEnd;
}

void SpellChecker::startCheck()
{
    if (m_running) {
        m_again = true;
        return;
    }
    const quint64 generation = m_document.textChangeCount();
    QByteArray head;
    QByteArray stretch;
    qsizetype offset = 0;
    MarkupColouring::LineState state = MarkupColouring::kStartOfPage;
    if (m_document.isLargeText()) {
        const long firstVisible = send(B::SCI_GETFIRSTVISIBLELINE);
        const long firstLine = send(B::SCI_DOCLINEFROMVISIBLE, firstVisible);
        const long lastLine = send(B::SCI_DOCLINEFROMVISIBLE, firstVisible + send(B::SCI_LINESONSCREEN) + 1);
        const long startLine = std::max(0L, firstLine - kLinesAround);
        const long startByte = send(B::SCI_POSITIONFROMLINE, startLine);
        const long endLine = lastLine + kLinesAround + 1;
        const long endByte =
            endLine < send(B::SCI_GETLINECOUNT) ? send(B::SCI_POSITIONFROMLINE, endLine) : send(B::SCI_GETLENGTH);
        m_checkedFirst = startLine;
        m_checkedEnd = endLine;
        // The colouring's state where the stretch starts, where it has got
        // that far; plain text otherwise.
        if (MarkupLexer *lexer = MarkupLexer::of(m_editor);
            lexer && startLine > 0 && send(B::SCI_GETENDSTYLED) >= startByte)
            state = lexer->lineState(startLine - 1);
        // Only the stretch is copied, and the page's start for its language:
        // a copy of the whole page would hold up the window and double its
        // memory. A copy leaves the editor's buffer as it is, so the next
        // keystroke does not pay for making it one piece.
        stretch = m_document.utf8Copy(startByte, endByte);
        head = m_document.utf8Copy(0, SpellingWords::kLanguageBytes);
        offset = m_document.utf8Offset(m_document.indexOfBytePosition(startByte));
    } else {
        stretch = m_document.utf8Copy();
        head = stretch;
    }
    m_running = true;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, self = this, head, stretch, offset, state, generation, names = m_names] {
            Result result = worker->check(head, stretch, offset, state, names);
            result.generation = generation;
            // The checker outlives the check (it waits for the thread); a result
            // still queued when it goes is dropped with it.
            QMetaObject::invokeMethod(self, [self, result = std::move(result)] { self->showResult(result); });
        });
}

void SpellChecker::showResult(const Result &result)
{
    m_running = false;
    if (m_again) {
        m_again = false;
        startCheck();
    }
    // The user has typed on since the copy was taken; the change that made
    // it go has started the delay for the next check.
    if (result.generation != m_document.textChangeCount())
        return;
    m_language = result.language;
    m_dictionary.use(result.language.isEmpty() ? QStringList() : QStringList{result.language});
    send(B::SCI_SETINDICATORCURRENT, kIndicator);
    send(B::SCI_INDICATORCLEARRANGE, 0, send(B::SCI_GETLENGTH));
    if (m_language.isEmpty())
        showNote(noDictionaryText(result.names));
    else
        hideNote();
    for (const SpellingWords::Word &word : result.misspelt) {
        const long start = long(m_document.bytePosition(m_document.indexOfUtf8Offset(word.start)));
        const long end = long(m_document.bytePosition(m_document.indexOfUtf8Offset(word.end)));
        send(B::SCI_INDICATORFILLRANGE, start, std::max(1L, end - start));
    }
    emit checked();
}

// Once, on the first line, in a margin of its own that is there only then:
// the page check's note takes the component's margin text.
void SpellChecker::showNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    if (m_noteMarker < 0) {
        defineNoteMarker();
        if (m_noteMarker < 0)
            return;
    }
    m_editor->setMarginMarkerMask(kNoteMargin, 1 << m_noteMarker);
    m_editor->setMarginWidth(kNoteMargin, m_noteWidth);
    m_editor->markerAdd(0, m_noteMarker);
}

void SpellChecker::hideNote()
{
    if (m_note.isEmpty())
        return;
    m_note.clear();
    m_editor->markerDeleteAll(m_noteMarker);
    m_editor->setMarginWidth(kNoteMargin, 0);
}

void SpellChecker::learn(const QByteArray &word, bool keep)
{
    if (keep)
        m_dictionary.addToWordList(word);
    else
        m_dictionary.ignore(word);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, word] { worker->learn(word); });
    checkNow();
}

QMenu *SpellChecker::contextMenuAt(QPoint point)
{
    const long position = send(B::SCI_POSITIONFROMPOINTCLOSE, point.x(), point.y());
    if (position < 0 || m_language.isEmpty() || !send(B::SCI_INDICATORVALUEAT, kIndicator, position))
        return nullptr;
    const long startByte = send(B::SCI_INDICATORSTART, kIndicator, position);
    const long endByte = send(B::SCI_INDICATOREND, kIndicator, position);
    const qsizetype start = m_document.indexOfBytePosition(startByte);
    const qsizetype end = m_document.indexOfBytePosition(endByte);
    const qsizetype startOffset = m_document.utf8Offset(start);
    const QByteArray word =
        m_document.utf8Text().sliced(startOffset, m_document.utf8Offset(end) - startOffset).toByteArray();
    if (word.isEmpty())
        return nullptr;

    QMenu *menu = m_editor->createStandardContextMenu();
    QAction *first = menu->actions().value(0);
    const QStringList suggestions = m_dictionary.suggestions(word, kMostSuggestions);
    const quint64 generation = m_document.textChangeCount();
    for (const QString &suggestion : suggestions) {
        QAction *action = new QAction(suggestion, menu);
        connect(action, &QAction::triggered, this, [this, start, end, suggestion, generation] {
            if (m_document.textChangeCount() == generation)
                m_document.replaceRange(start, end, QStringView(suggestion));
        });
        menu->insertAction(first, action);
    }
    if (suggestions.isEmpty()) {
        QAction *none = new QAction(QStringLiteral("No Suggestions"), menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    menu->insertSeparator(first);
    QAction *add = new QAction(QStringLiteral("Add to Dictionary"), menu);
    connect(add, &QAction::triggered, this, [this, word] { learn(word, true); });
    menu->insertAction(first, add);
    QAction *ignore = new QAction(QStringLiteral("Ignore"), menu);
    connect(ignore, &QAction::triggered, this, [this, word] { learn(word, false); });
    menu->insertAction(first, ignore);
    if (first)
        menu->insertSeparator(first);
    return menu;
}
