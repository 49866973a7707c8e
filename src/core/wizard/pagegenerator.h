#pragma once

#include "core/wizard/wizardanswers.h"

#include <QString>

// Turns the wizard's answers into the personal home page. Pure: no widget,
// no editor; the answers go into the page exactly as typed (they are the
// user's own mark-up), and only exact marker values leave a part out.
namespace PageGenerator {

QString buildPage(const WizardAnswers &answers);

} // namespace PageGenerator
