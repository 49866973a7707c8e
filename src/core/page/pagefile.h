#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The bytes of a page file and the editor text they stand for. A page is read
// in the encoding its bytes show (a byte-order mark, the NUL pattern of
// UTF-16, a charset the page declares, valid UTF-8, else Windows-1252) and
// written back in that encoding with its line-break style, so a page opened
// and saved untouched keeps every byte. No widget and no file here: only the
// conversion, so it can be tested and fuzzed on its own.
namespace PageFile {

enum class LineBreaks {
    CrLf, // also for pages with mixed breaks or lone CRs, which become CR LF
    Lf,   // every break of the file was a lone LF
};

// How a page's bytes are laid out, remembered from Open to Save. New pages
// are UTF-8 without a byte-order mark, with CR LF.
struct Format
{
    // A name QStringDecoder and QStringEncoder take: "UTF-8", "UTF-16LE",
    // "UTF-16BE", "UTF-32LE", "UTF-32BE", "windows-1252", or the name of the
    // charset the page declared ("ISO-8859-5", "Shift_JIS", ...; the one
    // name these converters do not take, "ISO-8859-16", is read and written
    // by a table here).
    QByteArray encoding = "UTF-8";
    // Whether the file starts with a byte-order mark (Unicode encodings only).
    bool bom = false;
    LineBreaks lineBreaks = LineBreaks::CrLf;

    friend bool operator==(const Format &, const Format &) = default;
};

// Whether the format is UTF-8, with or without a mark: then the editor's own
// bytes can be written almost as they are (encodeUtf8Text).
bool isUtf8(const Format &format);
// Whether the format's encoding is UTF-8, UTF-16 or UTF-32, which hold every
// character as it is.
bool isUnicode(const Format &format);

struct Decoded
{
    QString text;
    Format format;
};

// File bytes -> editor text. Every line break becomes CR LF, and the one
// break that saving appends is dropped again, so saving and reopening never
// grows the page. NUL bytes are kept. An encoding is taken only when writing
// the text back in it gives exactly the bytes read; the last resort,
// Windows-1252, holds any byte.
Decoded decode(const QByteArray &bytes);

// Editor text -> file bytes: the byte-order mark if the format has one, the
// text with its CR LF breaks written in the format's style, and one final
// break. A character the encoding cannot hold is written as what means the
// same character where it stands: a numeric character reference (&#1046;) in
// mark-up, \u0416 or \u{1F600} inside <script>, \000416 inside <style>.
// An encoding neither Qt nor ICU knows is written as UTF-8.
QByteArray encode(const QString &text, const Format &format);

// The common case of a large page, without a detour through UTF-16: when the
// page is UTF-8 whose breaks are all CR LF or all LF, the editor can hold its
// bytes as they are (with LF made CR LF). Gives exactly decode(bytes) as
// UTF-8, taking the bytes over, or nothing, leaving the bytes untouched, when
// the general path is needed.
struct EditorBytes
{
    QByteArray utf8;
    Format format;
};
std::optional<EditorBytes> asEditorBytes(QByteArray &bytes);
// The same for a file read in pieces: EditorBytesStream.

// How much of a file's start startsAsUtf8 looks at.
inline constexpr qsizetype kUtf8HeadBytes = 64 * 1024;
// What asEditorBytes asks of a file's start: whether a file of `size` bytes
// beginning with `head` (its first kUtf8HeadBytes, or all of it) is read as
// UTF-8 where its bytes are valid UTF-8 (a UTF-8 mark, or no UTF-16 without a
// mark and no other charset declared).
bool startsAsUtf8(QByteArrayView head, qint64 size);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF), as the decoder judges them.
bool isValidUtf8(QByteArrayView bytes);

// The editor's own UTF-8 text -> file bytes, for a UTF-8 format: the same
// bytes as encode() of that text. Made in the bytes given where they are not
// shared (a page's copy handed over), so a large page is not held twice.
QByteArray encodeUtf8Text(QByteArray editorUtf8, const Format &format);

} // namespace PageFile
