#pragma once

#include <QString>

// The fifteen answers of the wizard, each the text of its control exactly as
// the user left it. Default values are what a freshly loaded step holds.
struct WizardAnswers
{
    // Step 1
    QString CboBkColour = QStringLiteral("Please select a colour");
    QString CboLinkColour = QStringLiteral("Please select a colour");
    QString TxtBkImg = QStringLiteral("http://");
    QString TxtName;
    QString TxtPic = QStringLiteral("http://");
    // Step 2
    QString TxtAge;
    QString TxtCity;
    QString TxtPro;
    QString TxtCountry;
    // Step 3
    QString TxtHobbies;
    QString TxtLink1 = QStringLiteral("http://");
    QString TxtLink2 = QStringLiteral("http://");
    QString TxtLink3 = QStringLiteral("http://");
    QString TxtLink4 = QStringLiteral("http://");
    QString TxtEmail;

    bool operator==(const WizardAnswers &) const = default;
};
