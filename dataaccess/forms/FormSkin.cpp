/*
 * Puts the global skin engine's style sheet on one form, or does nothing while either is null.
 */
#include "dataaccess/forms/FormSkin.h"

#include <QWidget>

#include "dataaccess/StartupConfig.h"

void ApplySkin(QWidget* form) {
  if (form && GlobalSkinEngine) form->setStyleSheet(GlobalSkinEngine->StyleSheet());
}
