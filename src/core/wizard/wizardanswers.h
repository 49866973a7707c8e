#pragma once

#include "core/wizard/wizardtexts.h"

#include <QString>

// The fifteen answers of the wizard, each the text of its control exactly as
// the user left it. Default values are what a freshly loaded step holds.
struct WizardAnswers
{
    // Step 1
    QString CboBkColour = WizardTexts::noColour();
    QString CboLinkColour = WizardTexts::noColour();
    QString TxtBkImg = WizardTexts::noAddress();
    QString TxtName;
    QString TxtPic = WizardTexts::noAddress();
    // Step 2
    QString TxtAge;
    QString TxtCity;
    QString TxtPro;
    QString TxtCountry;
    // Step 3
    QString TxtHobbies;
    QString TxtLink1 = WizardTexts::noAddress();
    QString TxtLink2 = WizardTexts::noAddress();
    QString TxtLink3 = WizardTexts::noAddress();
    QString TxtLink4 = WizardTexts::noAddress();
    QString TxtEmail;

    bool operator==(const WizardAnswers &) const = default;
};
