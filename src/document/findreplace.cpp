#include "document/findreplace.h"

#include "document/editordocument.h"

#include "core/files/systemmemory.h"
#include "document/typeahead.h"
#include "document/undogroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QWidget>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

FindReplace::FindReplace(EditorDocument &document, DialogFactory createDialog, std::function<void()> activateMainWindow)
    : m_document(document)
    , m_createDialog(std::move(createDialog))
    , m_activateMainWindow(std::move(activateMainWindow))
    , m_memoryAvailable(&SystemMemory::available)
{ }

FindReplace::~FindReplace() { closeDialog(); }

void FindReplace::ShowFind()
{
    if (!m_dialog)
        m_dialog = m_createDialog(m_state, *this);
    m_dialog->show();
    // Already shown but behind the main window: bring it forward.
    m_dialog->raise();
    m_dialog->activateWindow();
}

void FindReplace::closeDialog() { delete m_dialog.data(); }

QWidget *FindReplace::dialog() const { return m_dialog.data(); }

// The copy of the old text goes before the editor takes a new one.
void FindReplace::forgetText()
{
    m_text = QString();
    m_textValid = false;
}

QStringView FindReplace::text()
{
    const quint64 count = m_document.textChangeCount();
    if (!m_textValid || count != m_textCount) {
        m_text = m_document.GetDocumentText();
        m_textCount = count;
        m_textValid = true;
    }
    return m_text;
}

qsizetype FindReplace::search(qsizetype start, QStringView findText, Qt::CaseSensitivity cs)
{
    const Search::Finder finder(findText, cs);
    if (!findText.isEmpty() && !finder.searchesUtf8())
        return Search::search(start, text(), findText, cs);
    const qsizetype length = m_document.textLength();
    const std::optional<qsizetype> from = Search::searchIndex(start, length);
    if (!from)
        return 0;
    // Between the halves of a pair: the byte after the pair.
    const qsizetype from8 = m_document.utf8Offset(*from);
    if (findText.isEmpty()) {
        const qsizetype at = m_document.indexOfUtf8Offset(from8);
        return at < length ? at + 1 : 0;
    }
    // The bytes where they lie, on either side of the editor's editing gap: a
    // view of them in one piece would move the gap, which after an edit in
    // the middle of a large page is moving most of it.
    const std::optional<TextPositions::Halves> halves = m_document.positions().utf8Halves();
    const qsizetype at = halves ? finder.indexInUtf8(halves->before, halves->after, from8)
                                : searchInPieces(finder, from8, findText.size());
    return at < 0 ? 0 : m_document.indexOfUtf8Offset(at) + 1;
}

// A page with display breaks has no view of its bytes without them: they are
// copied a piece at a time, each reaching past the next one's start by what
// an occurrence can span (three bytes for each unit of the find text, folded
// one for one), so the whole page is never copied for one search.
qsizetype FindReplace::searchInPieces(const Search::Finder &finder, qsizetype from, qsizetype findUnits) const
{
    const qsizetype piece = std::max<qsizetype>(1, m_pieceLimits.pieceBytes);
    const qsizetype reach = 3 * findUnits + 4;
    const qsizetype length = m_document.byteLength();
    for (qsizetype start = from; start < length; start += piece) {
        const QByteArray bytes = m_document.utf8Bytes(start, std::min(length, start + piece + reach));
        // A piece may start inside a character: no occurrence starts there.
        qsizetype first = 0;
        while (first < bytes.size() && (uchar(bytes[first]) & 0xC0) == 0x80)
            ++first;
        const qsizetype at = finder.indexInUtf8(bytes, first);
        if (at >= 0 && at < piece)
            return start + at;
    }
    return -1;
}

qsizetype FindReplace::selectionStart() { return m_document.selectionStart(); }

qsizetype FindReplace::selectionLength() { return m_document.selectionLength(); }

void FindReplace::replaceSelection(const QString &text) { m_document.ReplaceSelection(text); }

// The editor makes the page's line breaks whole (CR LF) as an edit goes in,
// which can lengthen it (a replacement holding a lone LF, a match ending
// between a CR and its LF): a caret inside the edit is placed by the editor,
// one after it keeps its distance from the text behind it.
void FindReplace::applyEdit(const Search::TextEdit &edit)
{
    if (edit.start == edit.end && edit.text.isEmpty()) {
        // Every match replaced by itself: the text stays, the caret still goes
        // after the last replacement.
        m_document.SetSelectionStart(edit.caret);
        return;
    }
    forgetText();
    const qsizetype inside = edit.caret - edit.start;
    const qsizetype size = edit.text.size();
    if (inside < 0) {
        m_document.replaceRange(edit.start, edit.end, edit.text);
        m_document.SetSelectionStart(edit.caret);
    } else if (inside <= size) {
        m_document.replaceRange(edit.start, edit.end, edit.text.toUtf8(),
                                inside == size ? -1 : QStringView(edit.text).first(inside).toUtf8().size());
    } else {
        const qsizetype tail = m_document.textLength() - edit.end;
        m_document.replaceRange(edit.start, edit.end, edit.text);
        m_document.SetSelectionStart(m_document.textLength() - tail + (inside - size));
    }
}

// On the editor's own UTF-8 bytes where the finder can search them: no UTF-16
// copy of the page, of the result or of the edit, which on a large page is
// most of Replace All's time and memory.
bool FindReplace::replaceAll(qsizetype searchPos, const Search::Press &press)
{
    const Search::Finder finder(press.findText, press.cs);
    const QString &replacement = press.replacement;
    const QByteArray replacement8 = replacement.toUtf8();
    const bool halves = QString::fromUtf8(replacement8) != replacement;
    if (press.findText.isEmpty() || !finder.searchesUtf8() || halves)
        return Search::Editor::replaceAll(searchPos, press);

    const qsizetype textUnits = m_document.textLength();
    const qsizetype selStart = std::clamp<qsizetype>(m_document.selectionStart(), 0, textUnits);
    const qsizetype selEnd = selStart + std::clamp<qsizetype>(m_document.selectionLength(), 0, textUnits - selStart);
    Search::Utf8ReplaceAll in;
    in.selectionStart = m_document.utf8Offset(selStart);
    in.selectionEnd = m_document.utf8Offset(selEnd);
    in.textUnits = textUnits;
    in.selectionUnits = selEnd - selStart;
    in.findUnits = press.findText.size();
    const qsizetype textBytes = m_document.byteLength();
    in.searchFrom = Search::replaceAllSearchFrom(in, selStart, textBytes, replacement, searchPos,
                                                 [this](qsizetype index) { return m_document.utf8Offset(index); });
    // Taken last, and nothing asks the editor anything while it is in use, so
    // the view stays where the editor's bytes are.
    in.utf8 = m_document.utf8Text();
    const std::optional<Search::Utf8Replacements> found =
        Search::findUtf8Replacements(in, finder, replacement, [&](const Search::ReplaceAllSize &size) {
            return canHoldPieces(size, textUnits, textBytes);
        });
    if (!found)
        return false;
    forgetText();

    // Piece by piece, each read from the page as the pieces before left it,
    // all in one undo step.
    const qsizetype oldBytes = found->oldBytes;
    // The caret goes after the last replacement: placed by the piece that
    // holds it, or some bytes past the end of the last piece before it, or,
    // before any piece, where the text is still as it was.
    qsizetype caretByte = -1;
    qsizetype caretPast = 0;
    // What every piece will ask of the editor is taken first, so that a
    // Replace All that cannot be held changes nothing; should a piece still
    // fail, those before it are taken back, and the page is as it was.
    if (!found->starts.empty()) {
        const qsizetype span = found->oldEnd(qsizetype(found->starts.size()) - 1) - found->starts.front();
        m_document.takeMemoryFor(span, span + found->resultBytes - oldBytes);
    }
    bool edited = false;
    auto takeBack = qScopeGuard([&] {
        if (edited)
            m_document.Text1()->SendScintilla(QsciScintillaBase::SCI_UNDO);
    });
    // A long Replace All lets the window paint between its pieces, its input
    // kept for afterwards, as the busy cursor says.
    QElapsedTimer running;
    running.start();
    qint64 lastYield = 0;
    bool busy = false;
    const auto endBusy = qScopeGuard([&] {
        if (busy) {
            QGuiApplication::restoreOverrideCursor();
            m_typeAhead->release();
        }
    });
    auto yieldNow = [&] {
        if (running.elapsed() - lastYield < kYieldMs)
            return;
        if (!busy) {
            busy = true;
            if (!m_typeAhead)
                m_typeAhead = std::make_unique<TypeAhead>();
            m_typeAhead->hold(nullptr);
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        }
        QCoreApplication::processEvents();
        lastYield = running.elapsed();
    };
    {
        const EditorBracket step = undoGroup(m_document.Text1());
        auto shift = [&] { return m_document.byteLength() - oldBytes; };
        Search::forEachUtf8Piece(
            *found, replacement8, m_pieceLimits,
            [&](qsizetype start, qsizetype end) { return m_document.utf8Bytes(start + shift(), end + shift()); },
            [&](const Search::Utf8Edit &edit) {
                const qsizetype inside = edit.caret;
                const qsizetype size = edit.text.size();
                const qsizetype at = shift();
                const qsizetype placed = m_document.replaceUtf8(edit.start + at, edit.end + at, edit.text,
                                                                inside >= 0 && inside < size ? inside : -1);
                edited = true;
                if (inside >= 0) {
                    caretByte = placed;
                    caretPast = std::max<qsizetype>(0, inside - size);
                }
                yieldNow();
            });
    }
    takeBack.dismiss();
    if (caretByte < 0)
        m_document.SetSelectionStart(m_document.indexOfUtf8Offset(found->resultBytes - found->caretTail));
    else if (caretPast == 0)
        m_document.placeCaret(caretByte);
    else
        m_document.SetSelectionStart(
            m_document.indexOfUtf8Offset(m_document.utf8Offset(m_document.indexOfBytePosition(caretByte)) + caretPast));
    return true;
}

void FindReplace::select(qsizetype start, qsizetype length)
{
    m_document.SetSelectionStart(start);
    m_document.SetSelectionLength(length);
}

void FindReplace::focusEditor()
{
    // The editor lives in the main window, which has to come forward for the
    // focus to land there.
    m_document.FocusEditor();
    if (m_activateMainWindow)
        m_activateMainWindow();
}

void FindReplace::activateMainWindow()
{
    if (m_activateMainWindow)
        m_activateMainWindow();
}

bool FindReplace::canHold(const Search::ReplaceAllSize &size)
{
    return canHold(size, m_document.textLength(), m_document.byteLength());
}

bool FindReplace::canHold(const Search::ReplaceAllSize &size, qsizetype textUnits, qsizetype textBytes) const
{
    if (size.units == Search::kTooLarge)
        return false;
    // The result's UTF-8 size, at the page's present bytes per character.
    const double units = double(size.units);
    const double pageUnits = double(std::max<qsizetype>(textUnits, 1));
    const double pageBytes = double(textBytes);
    const double bytes = units * std::clamp(pageBytes / pageUnits, 1.0, 3.0);
    // Held at once: the result as UTF-16, its UTF-8 for the editor, the
    // editor's text and style buffers grown to take it, its undo copy; and
    // the undo copy of the old text the edit replaces.
    const double needed = 2 * units + 5 * bytes + pageBytes;
    return needed < double(m_memoryAvailable());
}

// Held at once when Replace All goes in piece by piece: the editor's text and
// style buffers grown to take the result, the undo copies of the old spans
// and of their new text, the list of replacements, and one piece.
bool FindReplace::canHoldPieces(const Search::ReplaceAllSize &size, qsizetype textUnits, qsizetype textBytes) const
{
    if (size.units == Search::kTooLarge)
        return false;
    const double pageBytes = double(textBytes);
    const double bytes =
        double(size.units) * std::clamp(pageBytes / double(std::max<qsizetype>(textUnits, 1)), 1.0, 3.0);
    constexpr double kPerReplacement = 28;
    const double piece = std::min(bytes, double(Search::Utf8PieceLimits().pieceBytes));
    const double needed = 2 * std::max(0.0, bytes - pageBytes) + pageBytes + bytes +
                          kPerReplacement * double(size.replacements) + 2 * piece;
    return needed < double(m_memoryAvailable());
}

void FindReplace::outOfMemory()
{
    if (m_outOfMemory)
        m_outOfMemory();
}
