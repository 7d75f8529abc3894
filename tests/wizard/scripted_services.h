// Desktop services answered from a script: no modal dialog and no browser ever opens in a test.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <iostream>
#include <sstream>

#include "wizard_services.h"

class ScriptedServices final : public WizardServices {
 public:
  QStringList fileAnswers;     // taken front first; when none is left the dialog counts as cancelled
  QList<QColor> colorAnswers;  // an invalid colour is a cancelled dialog
  QList<FileRequest> fileRequests;
  QList<QColor> colorRequests;
  QList<QUrl> openedPages;   // every page handed to the desktop, opened or not
  bool browserOpens = true;  // false: the desktop has no browser that takes a page
  QStringList errors;        // the messages the wizard showed

  QString AskFileName(const FileRequest& request) override {
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
  }
  QColor AskColor(const QColor& initial) override {
    colorRequests.append(initial);
    return colorAnswers.isEmpty() ? QColor() : colorAnswers.takeFirst();
  }
  bool OpenInBrowser(const QUrl& page) override {
    openedPages.append(page);
    return browserOpens;
  }
  void ShowError(QWidget*, const QString& text) override { errors.append(text); }
};

// Collects what is written to std::cerr while it lives.
class CapturedStandardError {
 public:
  CapturedStandardError() : m_old(std::cerr.rdbuf(m_text.rdbuf())) {}
  ~CapturedStandardError() { std::cerr.rdbuf(m_old); }
  QString Text() const { return QString::fromLocal8Bit(m_text.str().c_str()); }

 private:
  std::ostringstream m_text;
  std::streambuf* m_old;
};
