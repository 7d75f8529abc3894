// kirowizard [exported-file]: publishes one exported 3D file as a web folder.
#include <QApplication>

#include "kiro_wizard.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  CKiroWizard wizard(&application, nullptr, QStringLiteral("CKiroWizard"), true, CKiroWizard::kWindowFlags);
  return wizard.exec();
}
