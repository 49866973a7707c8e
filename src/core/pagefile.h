#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The bytes of a page file and the editor text they stand for. A page is read
// as UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise, and written
// back in the encoding it was read in, so an old 8-bit page keeps its bytes.
// No widget and no file here: only the conversion, so it can be tested and
// fuzzed on its own.
namespace PageFile {

enum class Encoding {
    Utf8,        // new pages and valid UTF-8 files without a byte-order mark
    Utf8WithBom, // valid UTF-8 that started with a byte-order mark
    Windows1252, // anything that is not valid UTF-8
};

struct Decoded
{
    QString text;
    Encoding encoding = Encoding::Utf8;
};

// File bytes -> editor text. Every line break becomes CR LF, and the one CR LF
// that saving appends is dropped again, so saving and reopening never grows
// the page. NUL bytes are kept.
Decoded decode(const QByteArray &bytes);

// Editor text -> file bytes: the text followed by one CR LF. A character that
// Windows-1252 cannot hold is written as an HTML numeric character reference
// (&#1046; for U+0416), which shows the same in a browser.
QByteArray encode(const QString &text, Encoding encoding);

// The common case of a large page, without a detour through UTF-16: when the
// bytes are valid UTF-8 whose every line break is CR LF, the editor can hold
// them as they are. Gives exactly decode(bytes).text as UTF-8, taking the
// bytes over (no copy), or nothing, leaving the bytes untouched, when the
// general path is needed.
struct EditorBytes
{
    QByteArray utf8;
    Encoding encoding = Encoding::Utf8;
};
std::optional<EditorBytes> asEditorBytes(QByteArray &bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF), as the decoder judges them.
bool isValidUtf8(QByteArrayView bytes);

// The editor's own UTF-8 text -> file bytes, for the two UTF-8 encodings:
// the same bytes as encode() of that text.
QByteArray encodeUtf8Text(QByteArrayView editorUtf8, Encoding encoding);

} // namespace PageFile
