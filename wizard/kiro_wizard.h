// The publish wizard's dialog: a welcome page and four pages of viewer settings, then publishing.
#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "file_names.h"
#include "publish.h"
#include "wizard_services.h"

class QApplication;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

struct ResolutionPreset {
  QString width, height, aspect;
};

// What the wizard starts from: its command line, the folder of its pictures and viewer script, and the
// desktop services it uses (null: the real desktop).
struct WizardStartup {
  QStringList arguments;      // as QCoreApplication::arguments(): the program, then the words after it
  QString applicationFolder;  // without or with a trailing "/"
  WizardServices* services = nullptr;
};

class CKiroWizard : public QDialog {
  Q_OBJECT

 public:
  // A frame with a title bar and a system menu but no minimise or maximise button.
  static constexpr Qt::WindowFlags kWindowFlags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

  // The words of the command line as the toolkit decoded them, which loses a name that is not UTF-8; the
  // program itself starts from WizardStartup with the words read by their bytes.
  CKiroWizard(QApplication* application, QWidget* parent = nullptr, const QString& name = QString(), bool modal = true,
              Qt::WindowFlags flags = kWindowFlags);
  CKiroWizard(const WizardStartup& startup, QWidget* parent = nullptr, const QString& name = QString(),
              bool modal = true, Qt::WindowFlags flags = kWindowFlags);
  ~CKiroWizard() override;

  int CurrentPage() const { return m_current; }
  int FileType() const { return m_fileType; }
  const QStringList& ActionPaths() const { return m_actionPaths; }
  const QList<ResolutionPreset>& ResolutionPresets() const { return m_presets; }
  PublishSettings CollectPublishSettings() const;  // the controls as publishing reads them

 private slots:
  void SltPrev();
  void SltNext();
  void SltCancel();
  void SltPOneFilename();
  void SltPOneResolution(int index);
  void SltPOneScreenColor();
  void SltPTwoLightColor();
  void SltPThreeActionAdd();
  void SltPThreeActionRemove();
  void SltPLastDestination();
  void SltPLastPanelWindowColor();
  void SltPLastViewportColor();

 private:
  static constexpr int kPageCount = 5;

  void BuildFrame();
  void ReadPictures();
  void BuildPageWelcome();
  void BuildPageOne();
  void BuildPageTwo();
  void BuildPageThree();
  void BuildPageLast();
  QWidget* AddPage(const char* name);
  void Connect();
  void ShowPage(int index);
  void HidePage(int index);
  void RaiseStepLabel();
  void SetStartFile(const QString& path);
  QColor PickColor(const QColor& initial);
  void PickSwatchColor(QFrame* swatch);
  void ViewHtml(bool published);  // opens the page; says so when no browser took it

  // Controls at fixed positions, in the rows the pages are built from.
  QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, int width = 100);
  QSpinBox* AddSpinBox(QWidget* parent, const char* name, int x, int y, int width, int minimum, int maximum, int value);
  QCheckBox* AddCheckBox(QWidget* parent, const char* name, int y, bool checked, const QString& note = QString());
  QComboBox* AddComboBox(QWidget* parent, const char* name, int x, int y, const QStringList& items, int current);
  std::array<QSpinBox*, 3> AddTriple(QWidget* parent, const char* name, int y, int minimum, int maximum,
                                     const Triple& values);
  QFrame* AddSwatch(QWidget* parent, const char* name, int x, int y, const QColor& color);
  QPushButton* AddPickButton(QWidget* parent, const char* name, int x, int y, const QString& toolTip);

  QString m_applicationFolder;
  std::unique_ptr<WizardServices> m_ownServices;
  WizardServices* m_services = nullptr;

  QVBoxLayout* m_mainLayout = nullptr;
  QGridLayout* m_pageCell = nullptr;
  QHBoxLayout* m_headerRow = nullptr;
  QHBoxLayout* m_buttonRow = nullptr;
  QFrame* m_topSeparator = nullptr;
  QFrame* m_bottomSeparator = nullptr;
  QWidget* m_header = nullptr;
  std::array<QLabel*, kPageCount> m_stepLabels{};
  QLabel* m_logoLabel = nullptr;
  QPushButton* m_backButton = nullptr;
  QPushButton* m_nextButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QImage m_image;

  QList<QWidget*> m_pages;
  int m_current = 0;
  QList<ResolutionPreset> m_presets;
  QStringList m_actionPaths;
  int m_fileType = kFileTypeOther;
  QString m_startFile;

  QWidget* PageWelcome = nullptr;
  QWidget* PageOne = nullptr;
  QWidget* PageTwo = nullptr;
  QWidget* PageThree = nullptr;
  QWidget* PageLast = nullptr;

  // Page 1
  QLineEdit* m_fileName = nullptr;
  QPushButton* m_fileButton = nullptr;
  QSpinBox* m_width = nullptr;
  QSpinBox* m_height = nullptr;
  QComboBox* m_preset = nullptr;
  QSpinBox* m_frameRate = nullptr;
  QCheckBox* m_loader = nullptr;
  QFrame* m_loaderColor = nullptr;
  QPushButton* m_loaderColorButton = nullptr;
  QCheckBox* m_zBuffer = nullptr;
  QCheckBox* m_superSample = nullptr;
  QCheckBox* m_fullScreen = nullptr;

  // Page 2
  QComboBox* m_renderMode = nullptr;
  QComboBox* m_shadeMode = nullptr;
  QComboBox* m_cullMode = nullptr;
  std::array<QSpinBox*, 3> m_meshAngle{};
  std::array<QSpinBox*, 3> m_pivot{};
  std::array<QSpinBox*, 3> m_lightPosition{};
  QFrame* m_lightColor = nullptr;
  QPushButton* m_lightColorButton = nullptr;
  QSpinBox* m_nearAttenuation = nullptr;
  QSpinBox* m_farAttenuation = nullptr;
  QSpinBox* m_intensity = nullptr;

  // Page 3
  std::array<QSpinBox*, 3> m_cameraPosition{};
  std::array<QSpinBox*, 3> m_cameraTarget{};
  QSpinBox* m_fieldOfView = nullptr;
  QCheckBox* m_orbit = nullptr;
  QCheckBox* m_zoom = nullptr;
  QCheckBox* m_pan = nullptr;
  QCheckBox* m_sequence = nullptr;
  QSpinBox* m_sequenceSpeed = nullptr;
  std::array<QSpinBox*, 3> m_sequenceAngle{};
  QGroupBox* m_actionGroup = nullptr;
  QListWidget* m_actionList = nullptr;
  QPushButton* m_actionAdd = nullptr;
  QPushButton* m_actionRemove = nullptr;

  // Last page
  QLineEdit* m_lastFileName = nullptr;
  QLineEdit* m_destination = nullptr;
  QPushButton* m_destinationButton = nullptr;
  QLabel* m_viewportColorLabel = nullptr;
  QFrame* m_viewportColor = nullptr;
  QPushButton* m_viewportColorButton = nullptr;
  QCheckBox* m_viewHtml = nullptr;
  QFrame* m_windowColor = nullptr;
  QPushButton* m_windowColorButton = nullptr;
  QCheckBox* m_windowMesh = nullptr;
  QCheckBox* m_windowLight = nullptr;
  QCheckBox* m_windowCamera = nullptr;
  QCheckBox* m_windowPlayer = nullptr;
};
