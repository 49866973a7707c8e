/*
 * Builds the starting HTML as lists of lines: each skeleton puts its own head lines before a
 * shared tail, and one join turns the list into text.
 */
#include "core/page/pagetemplates.h"

#include "core/appidentity.h"

#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The last line gets its break too, and an empty string becomes a blank line: {"a", ""} gives
// "a\r\n\r\n".
QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + kCrLf;
    return text;
}

// Starts by closing the HEAD that the caller's lines must have opened.
QStringList bodyLines()
{
    QStringList lines{QStringLiteral("</HEAD>"), QString(), QStringLiteral("<BODY>")};
    for (int i = 0; i < 8; ++i)
        lines << QString();
    lines << QStringLiteral("</BODY></HTML>");
    return lines;
}

} // namespace

QString PageTemplates::generatorLine()
{
    return QStringLiteral("<META NAME=\"Generator\" CONTENT=\"%1\">").arg(AppIdentity::title());
}

QString PageTemplates::StartupPage()
{
    QStringList lines{QStringLiteral("<HTML><HEAD>"), QStringLiteral("<TITLE>ENTER YOUR PAGE TITLE HERE</TITLE>"),
                      generatorLine()};
    return joinLines(lines + bodyLines());
}

QString PageTemplates::NewPage()
{
    QStringList lines{QStringLiteral("<HTML><HEAD>"), QStringLiteral("<TITLE>ENTER YOUR PAGE TITLE HERE</TITLE>"),
                      QString(), generatorLine()};
    return joinLines(lines + bodyLines());
}
