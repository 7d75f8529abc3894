// kirowizard [exported-file]: publishes one exported 3D file as a web folder.
#include <QApplication>

#include "kiro_wizard.h"

int main(int argc, char** argv) {
  // The toolkit takes out the options it understands from argv; the words left are read by their bytes,
  // since the toolkit's own decoding of them would lose a file name that is not UTF-8.
  QApplication application(argc, argv);
  const WizardStartup startup{ArgumentsFromBytes(argc, argv), QCoreApplication::applicationDirPath(), nullptr};
  CKiroWizard wizard(startup, nullptr, QStringLiteral("CKiroWizard"), true, CKiroWizard::kWindowFlags);
  return wizard.exec();
}
