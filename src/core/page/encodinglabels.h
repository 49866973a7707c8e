#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <span>

// The encoding labels a web page may give, as browsers know them: every label
// and the encoding it names. Browsers read a page in the encoding the label
// names, whatever else the label might mean elsewhere ("latin1" and "ascii"
// name windows-1252, "gb2312" names GBK).
namespace EncodingLabels {

struct Label
{
    const char *label;    // lower case, as a page's label is compared
    const char *encoding; // the encoding's own name
};

// Every label, each once.
std::span<const Label> all();

// The encoding a label names, compared without regard to ASCII case and with
// surrounding ASCII white space taken off; empty for a label browsers do not
// know.
QByteArray encodingOf(QByteArrayView label);

// The name the page file reads an encoding of the table by, where it
// differs: the converter that reads the bytes as browsers do (EUC-KR is read
// as its superset windows-949, GBK as gb18030, Big5 with the Hong Kong
// additions). These are names QStringDecoder and QStringEncoder take, but for
// ISO-8859-16, which ICU lacks and the page file holds in a table of its
// own. Empty for "replacement" and "x-user-defined", which stand for no text
// that could be written back.
QByteArray converterName(QByteArrayView encoding);

} // namespace EncodingLabels
