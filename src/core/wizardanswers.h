#pragma once

#include "core/wizardtexts.h"

#include <QString>

// The fifteen answers of the wizard, each the text of its control exactly as
// the user left it. Default values are what a freshly loaded step holds.
struct WizardAnswers
{
    // Step 1
    QString CboBkColour = WizardTexts::kNoColour;
    QString CboLinkColour = WizardTexts::kNoColour;
    QString TxtBkImg = WizardTexts::kNoAddress;
    QString TxtName;
    QString TxtPic = WizardTexts::kNoAddress;
    // Step 2
    QString TxtAge;
    QString TxtCity;
    QString TxtPro;
    QString TxtCountry;
    // Step 3
    QString TxtHobbies;
    QString TxtLink1 = WizardTexts::kNoAddress;
    QString TxtLink2 = WizardTexts::kNoAddress;
    QString TxtLink3 = WizardTexts::kNoAddress;
    QString TxtLink4 = WizardTexts::kNoAddress;
    QString TxtEmail;

    bool operator==(const WizardAnswers &) const = default;
};
