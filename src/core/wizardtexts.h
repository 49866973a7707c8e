/*
 * Holds the wizard's wording as compile-time views onto string literals, which own nothing and
 * stay valid for the whole run. A QString made from one, as in the defaults of WizardAnswers,
 * copies the text. The views are Latin-1, one byte to a character, so a letter outside ASCII in a
 * UTF-8 source would come out as several wrong ones.
 */
#pragma once

#include <QLatin1StringView>
#include <QStringList>

// Every text the wizard windows show, in one place.
namespace WizardTexts {

inline constexpr QLatin1StringView kCaptionStep1("HTML Wizrd - Step 1");
inline constexpr QLatin1StringView kCaptionStep2("HTML Wizard - Step 2");
inline constexpr QLatin1StringView kCaptionStep3("HTML Wizard - Step 3");

// In Qt button text the ampersand marks the next letter as the shortcut; C, N, B and F are all
// different, so the four do not compete within one window.
inline constexpr QLatin1StringView kCancel("&Cancel");
inline constexpr QLatin1StringView kNext("&Next");
inline constexpr QLatin1StringView kBack("&Back");
inline constexpr QLatin1StringView kFinished("&Finished");

// Step 1
inline constexpr QLatin1StringView kHeadline("Please enter all the data asked for below to the best of your abaility:");
inline constexpr QLatin1StringView kPromptBkColour("What Colour would like the background:");
inline constexpr QLatin1StringView kPromptLinkColour("What colour would you like the text of your links:");
inline constexpr QLatin1StringView kPromptBkImg("Do you have an image for your background.  If so, put the URL here:");
inline constexpr QLatin1StringView kPromptName("Input your name here:");
inline constexpr QLatin1StringView kPromptPic("If you have a picture of yourself, please put it's URL here:");
// Step 2
inline constexpr QLatin1StringView kPromptAge("What is your age:");
inline constexpr QLatin1StringView kPromptCity("What is the name of the city you live in here:");
inline constexpr QLatin1StringView kPromptPro("What State or Province do you live in:");
inline constexpr QLatin1StringView kPromptCountry("What Country do you live in:");
// Step 3
inline constexpr QLatin1StringView kPromptHobbies("What are some of your hobbies:");
inline constexpr QLatin1StringView kPromptLinks("What are some of your favourite web sites or links:");
inline constexpr QLatin1StringView kPromptEmail("What is your e-mail address:");
// The four link boxes share one prompt; assistive tools still need a name for each.
inline constexpr QLatin1StringView kAccessibleLink("Favourite link %1");

// Both colour answers start with this text, so it must differ from each name in colourNames().
inline constexpr QLatin1StringView kNoColour("Please select a colour");
// The default of the six address answers; an emptied box is not equal to it.
inline constexpr QLatin1StringView kNoAddress("http://");

// A function and not a constant like the others, since a QStringList allocates at run time and
// cannot be constexpr. Each call makes a new list.
inline QStringList colourNames()
{
    return {QStringLiteral("Black"),  QStringLiteral("Purple"), QStringLiteral("Green"),
            QStringLiteral("Red"),    QStringLiteral("Blue"),   QStringLiteral("Orange"),
            QStringLiteral("Yellow"), QStringLiteral("White"),  QStringLiteral("Pink")};
}

inline constexpr QLatin1StringView kSavedMessage("The data has been saved...");

} // namespace WizardTexts
