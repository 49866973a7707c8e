/*
 * Builds the wizard's HTML page as one string from the answers it is given. The head and the
 * closing tags are written for every page, while body attributes and sections are appended in page
 * order only when their answers count as set. Three small predicates decide that: colours and
 * addresses are compared with their marker texts, plain text with the empty string. Nothing is
 * kept between calls, so the same answers and application title give the same page.
 */
#include "core/wizard/pagegenerator.h"

#include "core/appidentity.h"
#include "core/wizard/wizardtexts.h"

namespace {

// Every line break written here is a CR LF pair, so the fixed parts of the page never hold a lone
// CR or LF.
const QString kCrLf = QStringLiteral("\r\n");
const QChar kQuote = u'"';

// Markers are compared whole and case-sensitively; anything else, even an
// empty string where the marker is "http://", counts as an answer.
bool colourSet(const QString &answer) { return answer != WizardTexts::noColour(); }
bool addressSet(const QString &answer) { return answer != WizardTexts::noAddress(); }
// Nothing is trimmed, so a single space counts as an answer.
bool textSet(const QString &answer) { return !answer.isEmpty(); }

// The address serves as both the target and the visible text, and the line brings its own break,
// so calls can follow one another directly.
QString anchorLine(const QString &link)
{
    return QStringLiteral("<A HREF=") + kQuote + link + kQuote + u'>' + link + QStringLiteral("</A><BR>") + kCrLf;
}

} // namespace

QString PageGenerator::buildPage(const WizardAnswers &a)
{
    QString page;
    page += QStringLiteral("<HTML>") + kCrLf + QStringLiteral("<HEAD>") + QStringLiteral("<TITLE>") + a.TxtName +
            QStringLiteral("'s Personal Web Page") + QStringLiteral("</TITLE>") + kCrLf +
            QStringLiteral("<META NAME=") + kQuote + QStringLiteral("Generator") + kQuote +
            QStringLiteral(" CONTENT=") + kQuote + AppIdentity::title() + kQuote + u'>' + kCrLf +
            QStringLiteral("</HEAD>") + kCrLf + kCrLf + QStringLiteral("<BODY");
    // The BODY tag is still open here, so each attribute starts with its own space and can be left
    // out without affecting the others.
    if (colourSet(a.CboBkColour))
        page += QStringLiteral(" BGCOLOR=") + kQuote + a.CboBkColour + kQuote;
    if (colourSet(a.CboLinkColour))
        page += QStringLiteral(" LINK=") + kQuote + a.CboLinkColour + kQuote;
    if (addressSet(a.TxtBkImg))
        page += QStringLiteral(" BACKGROUND=") + kQuote + a.TxtBkImg + kQuote;
    page += u'>' + kCrLf + kCrLf;

    if (textSet(a.TxtName))
        page += QStringLiteral("<CENTER>") + kCrLf + QStringLiteral("Welcome to ") + a.TxtName +
                QStringLiteral("'s Web Page") + kCrLf + QStringLiteral("</CENTER>") + kCrLf;
    if (addressSet(a.TxtPic))
        page += QStringLiteral("<CENTER>") + kCrLf + QStringLiteral("<IMG SRC=") + kQuote + a.TxtPic + kQuote + u'>' +
                kCrLf + QStringLiteral("</CENTER>") + kCrLf;
    // The age sentence names the person even when no name was given.
    if (textSet(a.TxtAge))
        page += QStringLiteral("<P> ") + kCrLf + QStringLiteral("Hi my name is ") + a.TxtName +
                QStringLiteral(", and I am ") + a.TxtAge + QStringLiteral(" years old.") + QStringLiteral("</P>") +
                kCrLf + kCrLf;

    // The home town is written in independent parts: only the city opens the
    // paragraph, and any of the three closes it.
    if (textSet(a.TxtCity))
        page += QStringLiteral("<P> ") + kCrLf + QStringLiteral("I live in ") + a.TxtCity;
    if (textSet(a.TxtPro))
        page += QStringLiteral(", ") + a.TxtPro;
    if (textSet(a.TxtCountry))
        page += QStringLiteral(", ") + a.TxtCountry;
    if (textSet(a.TxtCity) || textSet(a.TxtPro) || textSet(a.TxtCountry))
        page += u'.' + QStringLiteral("</P>") + kCrLf + kCrLf;

    if (textSet(a.TxtHobbies))
        page += QStringLiteral("<P> ") + kCrLf + QStringLiteral("Some of my hobbies are: <BR>") + kCrLf + a.TxtHobbies +
                u'.' + QStringLiteral("</P>") + kCrLf + kCrLf;

    // Links 2 to 4 only follow a first link.
    if (addressSet(a.TxtLink1)) {
        page += kCrLf + QStringLiteral("<P>") + kCrLf + QStringLiteral("Some of my favorite links are: <BR>") + kCrLf +
                QStringLiteral("<CENTER>") + kCrLf + anchorLine(a.TxtLink1);
        // Each link is tested by itself, so a gap is skipped: with the second unset, the third
        // follows the first directly. Pointers spare copying the strings.
        for (const QString *link : {&a.TxtLink2, &a.TxtLink3, &a.TxtLink4}) {
            if (addressSet(*link))
                page += anchorLine(*link);
        }
    }

    if (textSet(a.TxtEmail))
        page += kCrLf + QStringLiteral("<P>") + kCrLf + QStringLiteral("<A HREF=") + kQuote +
                QStringLiteral("MAILTO:") + a.TxtEmail + kQuote + u'>' + a.TxtEmail + QStringLiteral("</A><BR>") +
                kCrLf;

    // No line break follows the last tag.
    page += QStringLiteral("</BODY>") + kCrLf + QStringLiteral("</HTML>");
    return page;
}
