#pragma once

#include "core/page/pagefile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// PageFile::asEditorBytes for a file read in pieces, so that a large page is
// never held whole beside the editor's own copy. A first pass over the file's
// pieces tells whether its bytes can go to the editor as they are (valid
// UTF-8 read as UTF-8, line breaks all CR LF or all LF) and in what format; a
// second pass over the same pieces gives the editor's bytes piece by piece,
// together exactly what asEditorBytes gives at once.
class EditorBytesStream
{
public:
    // The first pass: each piece of the file in order.
    void check(QByteArrayView piece);
    // After the first pass: the page's format when its bytes can go to the
    // editor as they are, else nothing (PageFile::decode reads it).
    std::optional<PageFile::Format> format() const;
    // The bytes the second pass adds: a CR before each LF of an LF page.
    qint64 addedCarriageReturns() const { return m_crs == 0 ? m_lfs : 0; }

    // The second pass, once format() gave one: the editor's bytes for the
    // next piece of the file, and after the last piece what was held back (a
    // final line break is dropped).
    QByteArray convert(QByteArrayView piece);
    QByteArray finish();

private:
    void checkCharacters(QByteArrayView piece);

    // The first pass.
    QByteArray m_head;
    qint64 m_size = 0;
    qint64 m_crs = 0;
    qint64 m_lfs = 0;
    qint64 m_pairs = 0;
    bool m_endsInCr = false;
    // The start of a character the last piece cut off.
    QByteArray m_cut;
    bool m_valid = true;

    // The second pass.
    qint64 m_converted = 0;
    // A line break at the end of what was converted, which may be the last.
    QByteArray m_held;
};
