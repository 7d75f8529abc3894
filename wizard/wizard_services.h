// The wizard's ways out to the desktop: the file dialog, the colour dialog, error messages and the browser.
// The dialog reaches them only through this interface so that a test can answer them from a script.
#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

class QWidget;

struct FileRequest {
  QWidget* parent = nullptr;
  QString caption;
  QString startAt;             // folder or file the dialog opens on
  QString filter;              // "3D files (*.msh *.skn *.scn)"; empty for directories
  bool directoryOnly = false;  // accept one existing directory instead of one existing file
};

class WizardServices {
 public:
  virtual ~WizardServices() = default;
  virtual QString AskFileName(const FileRequest& request) = 0;       // the chosen path, empty when cancelled
  virtual QColor AskColor(const QColor& initial) = 0;                // the chosen colour, invalid when cancelled
  virtual bool OpenInBrowser(const QUrl& page) = 0;                  // hands the page to the desktop, no shell;
                                                                     // false when no browser took it
  virtual void ShowError(QWidget* parent, const QString& text) = 0;  // one modal message, shown as plain text
};

// The real desktop: modal Qt dialogs, message boxes and QDesktopServices.
class DesktopWizardServices final : public WizardServices {
 public:
  QString AskFileName(const FileRequest& request) override;
  QColor AskColor(const QColor& initial) override;
  bool OpenInBrowser(const QUrl& page) override;
  void ShowError(QWidget* parent, const QString& text) override;
};
