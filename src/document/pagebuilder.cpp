#include "document/pagebuilder.h"

#include "document/scintillaloader.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstring>
#include <utility>

using B = QsciScintillaBase;

std::unique_ptr<PageBuilder> PageBuilder::begin(QsciScintillaBase *editor, qsizetype expectedBytes,
                                                const DisplayBreaks::Limits &limits)
{
    // Reserving zeroes the room, which is why the loader is made on the
    // worker (it touches no state of the editor's).
    const auto reserve = static_cast<unsigned long>(std::max<qsizetype>(expectedBytes, 0));
    // The component hands the loader back as the message's integer result.
    auto *loader = reinterpret_cast<ILoader *>( // NOLINT(performance-no-int-to-ptr)
        editor->SendScintilla(B::SCI_CREATELOADER, reserve, 0L));
    if (!loader)
        return nullptr;
    return std::unique_ptr<PageBuilder>(new PageBuilder(loader, limits));
}

PageBuilder::~PageBuilder()
{
    if (m_loader)
        m_loader->Release();
}

bool PageBuilder::add(QByteArrayView utf8)
{
    // A character cut at the end of a piece waits for the rest of it, so the
    // breaks are planned on whole characters.
    QByteArray joined;
    if (!m_cut.isEmpty()) {
        joined = m_cut;
        joined.append(utf8);
        m_cut.clear();
        utf8 = joined;
    }
    qsizetype lead = utf8.size();
    while (lead > 0 && lead > utf8.size() - 4 && (static_cast<unsigned char>(utf8[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const auto first = static_cast<unsigned char>(utf8[lead - 1]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead - 1 + length > utf8.size()) {
            m_cut = utf8.sliced(lead - 1).toByteArray();
            utf8 = utf8.first(lead - 1);
        }
    }
    return addWhole(utf8);
}

bool PageBuilder::addWhole(QByteArrayView utf8)
{
    // Long lines are broken as the text comes in, piece by piece, each piece
    // as if its line went on after it: only the end of a line that runs past a
    // piece may grow to the limit before its next break.
    const std::vector<qsizetype> offsets = DisplayBreaks::plan(utf8, m_run, 0, m_limits);
    for (size_t i = 0; i < offsets.size(); ++i)
        m_breaks.push_back(m_added + offsets[i] + qsizetype(i));
    qsizetype lineStart = offsets.empty() ? -1 : offsets.back();
    for (qsizetype at = utf8.size(); at > std::max<qsizetype>(lineStart, 0); --at) {
        if (utf8[at - 1] == '\r' || utf8[at - 1] == '\n') {
            lineStart = at;
            break;
        }
    }
    m_run = lineStart < 0 ? m_run + utf8.size() : utf8.size() - lineStart;
    const QByteArray broken = offsets.empty() ? QByteArray() : DisplayBreaks::withBreaks(utf8, offsets);
    const QByteArrayView added = offsets.empty() ? utf8 : QByteArrayView(broken);

    // The longest display line, for the horizontal range.
    for (const char *at = added.data(), *end = at + added.size(); at < end;) {
        const auto *lf = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        m_lineBytes += (lf ? lf : end) - at;
        if (m_lineBytes > m_longestLine) {
            m_longestLine = m_lineBytes;
            m_longestLineStart = m_added + ((lf ? lf : end) - added.data()) - m_lineBytes;
        }
        if (!lf)
            break;
        m_lineBytes = 0;
        at = lf + 1;
    }
    m_added += added.size();
    m_count.add(added);
    return m_loader->AddData(added.data(), added.size()) == 0;
}

PageBuilder::Shown PageBuilder::showIn(QsciScintillaBase *editor, std::future<void> &oldGone)
{
    if (!m_cut.isEmpty())
        addWhole(std::exchange(m_cut, QByteArray()));
    auto send = [editor](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return editor->SendScintilla(message, wParam, lParam);
    };
    const long tabWidth = send(B::SCI_GETTABWIDTH);
    const long indent = send(B::SCI_GETINDENT);
    const long useTabs = send(B::SCI_GETUSETABS);
    const long tabIndents = send(B::SCI_GETTABINDENTS);
    const long backspaceUnindents = send(B::SCI_GETBACKSPACEUNINDENTS);
    const long readOnly = send(B::SCI_GETREADONLY);
    // The editor takes a reference of its own; the loader's goes. Giving a
    // gigabyte back takes a fifth of a second, and touches no state of the
    // editor's.
    void *old = editor->SendScintillaPtrResult(B::SCI_GETDOCPOINTER);
    editor->SendScintilla(B::SCI_ADDREFDOCUMENT, 0UL, old);
    ILoader *loader = std::exchange(m_loader, nullptr);
    editor->SendScintilla(B::SCI_SETDOCPOINTER, 0UL, loader->ConvertToDocument());
    loader->Release();
    if (oldGone.valid())
        oldGone.wait();
    oldGone =
        std::async(std::launch::async, [editor, old] { editor->SendScintilla(B::SCI_RELEASEDOCUMENT, 0UL, old); });
    send(B::SCI_SETCODEPAGE, B::SC_CP_UTF8);
    send(B::SCI_SETEOLMODE, B::SC_EOL_CRLF);
    send(B::SCI_SETTABWIDTH, tabWidth);
    send(B::SCI_SETINDENT, indent);
    send(B::SCI_SETUSETABS, useTabs);
    send(B::SCI_SETTABINDENTS, tabIndents);
    send(B::SCI_SETBACKSPACEUNINDENTS, backspaceUnindents);
    send(B::SCI_SETREADONLY, readOnly);
    return {std::move(m_breaks), std::move(m_count), m_longestLineStart, m_longestLine};
}

void PageBuilder::fitScrollWidth(QsciScintillaBase *editor, const Shown &shown)
{
    // A line longer than a screenful is estimated.
    constexpr qsizetype kMeasureAtMost = 4096;
    qsizetype width = shown.longestLine * editor->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_DEFAULT, "n");
    if (shown.longestLine <= kMeasureAtMost) {
        // The component answers with its buffer's address as the message's result.
        const long address =
            editor->SendScintilla(B::SCI_GETRANGEPOINTER, long(shown.longestLineStart), long(shown.longestLine));
        const auto *start = reinterpret_cast<const char *>(address); // NOLINT(performance-no-int-to-ptr)
        const QByteArray line(start, shown.longestLine);
        width = std::max<qsizetype>(width, editor->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_DEFAULT, line.constData()));
    }
    editor->SendScintilla(B::SCI_SETSCROLLWIDTH, long(std::clamp<qsizetype>(width + width / 16 + 8, 1, 1 << 30)));
}
