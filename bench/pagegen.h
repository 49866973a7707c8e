#pragma once

#include <QString>

// Realistic mark-up for the benchmarks: CR LF lines, nested tags, attributes,
// and some non-ASCII text, repeated until the page has about `bytes` UTF-8 bytes.
inline QString generatePage(qsizetype bytes)
{
    static const QString block = QStringLiteral(
        "<TR CLASS=\"row\"><TD ALIGN=\"left\">Caf\u00e9 cr\u00e8me</TD><TD>12.50</TD>"
        "<TD><A HREF=\"menu.html#drinks\">drinks</A></TD></TR>\r\n"
        "<P>The quick brown fox jumps over the lazy dog, again and again.</P>\r\n"
        "<DIV ID=\"note\">M\u00fcller &amp; S\u00f6hne \u2014 \u65e5\u672c\u8a9e \u0416\u0443\u0440\u043d\u0430\u043b</DIV>\r\n"
        "<IMG SRC=\"images/photo.jpg\" ALT=\"A photo of the garden\" WIDTH=\"320\" HEIGHT=\"240\">\r\n"
        "<UL><LI>first item</LI><LI>second item</LI><LI>third item</LI></UL>\r\n");
    static const qsizetype blockBytes = block.toUtf8().size();
    QString page;
    page.reserve(bytes + block.size());
    page += QStringLiteral("<HTML><HEAD>\r\n<TITLE>Benchmark page</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE>\r\n");
    for (qsizetype written = 0; written < bytes; written += blockBytes)
        page += block;
    page += QStringLiteral("</TABLE>\r\n</BODY></HTML>\r\n");
    return page;
}
