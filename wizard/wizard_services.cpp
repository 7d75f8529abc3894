/*
 * Answers the wizard's requests with Qt dialogs and the desktop's browser; the calls that show a
 * dialog block until the user closes it, and a cancel comes back as an empty or invalid value.
 */
#include "wizard_services.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

QString DesktopWizardServices::AskFileName(const FileRequest& request) {
  QFileDialog dialog(request.parent, request.caption, request.startAt, request.filter);
  dialog.setViewMode(QFileDialog::Detail);
  if (request.directoryOnly) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    // Makes the dialog refuse a typed name that does not exist.
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

QColor DesktopWizardServices::AskColor(const QColor& initial) {
  // Without a parent the dialog is modal to the whole application rather than tied to one window.
  return QColorDialog::getColor(initial, nullptr);
}

bool DesktopWizardServices::OpenInBrowser(const QUrl& page) {
  return QDesktopServices::openUrl(page);
}

void DesktopWizardServices::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, parent != nullptr ? parent->windowTitle() : QString(), text, QMessageBox::Ok,
                  parent);
  // File names may look like markup ("<b>.msh"); they are shown as they are.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
