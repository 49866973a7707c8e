/*
 * Gives the wizard its wording through small inline functions that build their strings from
 * literals. The characters sit in static data, so a call copies no text. Two of the texts are data
 * as well: WizardAnswers starts its colours from noColour() and its addresses from noAddress(), so
 * rewording either one changes what an untouched answer holds.
 */
#pragma once

#include <QString>
#include <QStringList>

// Every text the wizard windows show, in one place.
namespace WizardTexts {

inline QString captionStep1() { return QStringLiteral("HTML Wizrd - Step 1"); }
inline QString captionStep2() { return QStringLiteral("HTML Wizard - Step 2"); }
inline QString captionStep3() { return QStringLiteral("HTML Wizard - Step 3"); }

// In Qt button text the ampersand is not shown as such: it makes the next letter the shortcut. The
// four letters C, N, B and F differ, so these buttons can share a window without a clash.
inline QString cancel() { return QStringLiteral("&Cancel"); }
inline QString next() { return QStringLiteral("&Next"); }
inline QString back() { return QStringLiteral("&Back"); }
inline QString finished() { return QStringLiteral("&Finished"); }

// Step 1
inline QString headline()
{
    return QStringLiteral("Please enter all the data asked for below to the best of your abaility:");
}
inline QString promptBkColour() { return QStringLiteral("What Colour would like the background:"); }
inline QString promptLinkColour() { return QStringLiteral("What colour would you like the text of your links:"); }
inline QString promptBkImg()
{
    return QStringLiteral("Do you have an image for your background.  If so, put the URL here:");
}
inline QString promptName() { return QStringLiteral("Input your name here:"); }
inline QString promptPic() { return QStringLiteral("If you have a picture of yourself, please put it's URL here:"); }
// Step 2
inline QString promptAge() { return QStringLiteral("What is your age:"); }
inline QString promptCity() { return QStringLiteral("What is the name of the city you live in here:"); }
inline QString promptPro() { return QStringLiteral("What State or Province do you live in:"); }
inline QString promptCountry() { return QStringLiteral("What Country do you live in:"); }
// Step 3
inline QString promptHobbies() { return QStringLiteral("What are some of your hobbies:"); }
inline QString promptLinks() { return QStringLiteral("What are some of your favourite web sites or links:"); }
inline QString promptEmail() { return QStringLiteral("What is your e-mail address:"); }
// The four link boxes share one prompt; assistive tools still need a name for each.
inline QString accessibleLink() { return QStringLiteral("Favourite link %1"); }

// Stands for "nothing chosen" and must stay out of colourNames(), or a real choice could not be
// told from no choice.
inline QString noColour() { return QStringLiteral("Please select a colour"); }
// The starting text of six answers. A box the user has emptied holds a different value from this
// one.
inline QString noAddress() { return QStringLiteral("http://"); }

// Builds a new list of nine names on each call, in the order written here, which is not
// alphabetical.
inline QStringList colourNames()
{
    return {QStringLiteral("Black"),  QStringLiteral("Purple"), QStringLiteral("Green"),
            QStringLiteral("Red"),    QStringLiteral("Blue"),   QStringLiteral("Orange"),
            QStringLiteral("Yellow"), QStringLiteral("White"),  QStringLiteral("Pink")};
}

inline QString savedMessage() { return QStringLiteral("The data has been saved..."); }

} // namespace WizardTexts
