/*
 * Runs the publish dialog as a small state machine over five stacked pages, with m_current as the
 * one index that selects the page, its step label and the button states. The constructor builds
 * the frame, pictures and pages, picks the starting page and only then wires the signals. SltNext
 * and SltPrev move the index, and both step round the middle pages when m_fileType is a scene.
 * Files, colours and the browser are reached through m_services, so the dialog itself opens no
 * chooser. On the last page SltNext hands the collected settings to Publish and closes the dialog
 * only if no problem comes back.
 */
#include "kiro_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "wizard_style.h"

namespace {

// Half of the 756 pixels given to resize(): the step label covers x 0 to 378 and the logo starts
// at 378.
constexpr int kStepLabelWidth = 378;
constexpr int kHeaderHeight = 100;

// Lets file names be appended directly: "/opt/kiro" becomes "/opt/kiro/", while a folder already
// ending in "/" is returned as it is.
QString WithTrailingSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

// Dereferences the application, which must therefore not be null, and passes null services so that
// the other constructor makes the desktop ones.
CKiroWizard::CKiroWizard(QApplication* application, QWidget* parent, const QString& name, bool modal,
                         Qt::WindowFlags flags)
    : CKiroWizard(WizardStartup{application->arguments(), QCoreApplication::applicationDirPath(), nullptr}, parent,
                  name, modal, flags) {}

// The order of the steps matters: BuildFrame creates the labels that ReadPictures fills and the
// grid that AddPage needs, and the page controls must exist before SetStartFile and Connect use
// them.
CKiroWizard::CKiroWizard(const WizardStartup& startup, QWidget* parent, const QString& name, bool modal,
                         Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setObjectName(name);
  setModal(modal);
  m_applicationFolder = WithTrailingSlash(startup.applicationFolder);
  // Only services made here are owned by the dialog. An object passed in by the caller stays the
  // caller's and must outlive the wizard, since m_services is a plain pointer to it.
  if (startup.services == nullptr) m_ownServices = std::make_unique<DesktopWizardServices>();
  m_services = startup.services != nullptr ? startup.services : m_ownServices.get();
  setWindowTitle(tr("Vendrel Exporter publish wizard"));
  resize(756, 435);
  // Every control sits at a fixed pixel position sized for a small dialog font.
  QFont dialogFont = font();
  dialogFont.setPointSize(8);
  setFont(dialogFont);

  // SltPOneResolution uses the index of the activated combo box entry as an index into this list,
  // so both must keep the same order.
  m_presets = {{"80", "60", "4:3"},   {"100", "56", "16:9"},  {"100", "75", "4:3"},  {"160", "90", "16:9"},
               {"160", "120", "4:3"}, {"320", "180", "16:9"}, {"320", "240", "4:3"}, {"400", "225", "16:9"},
               {"400", "300", "4:3"}, {"512", "288", "16:9"}, {"512", "384", "4:3"}, {"640", "480", "4:3"},
               {"800", "600", "4:3"}};

  BuildFrame();
  m_startFile = StartFileFromArguments(startup.arguments);
  ReadPictures();

  m_topSeparator->setFrameShape(QFrame::HLine);
  m_topSeparator->setFrameShadow(QFrame::Sunken);
  m_bottomSeparator->setFrameShape(QFrame::HLine);
  m_bottomSeparator->setFrameShadow(QFrame::Sunken);
  m_nextButton->setFocus();
  // Enter in any field must go forward. Without a default button the dialog makes the next auto-default
  // button in tab order after the focused "&Next >" the default when it is shown: that is "&Cancel".
  m_nextButton->setDefault(true);

  // AddPage appends to m_pages, so the order in which pages are added fixes the page numbers that
  // SltNext and SltPrev compare against, such as 1 for the file page and 4 for the last.
  BuildPageWelcome();
  BuildPageOne();
  BuildPageTwo();
  BuildPageThree();
  BuildPageLast();

  // A file on the command line makes the wizard open on page 1 with its name filled in; the
  // welcome page is still there and can be reached with the Back button.
  m_fileType = kFileTypeOther;
  if (!m_startFile.isEmpty()) {
    SetStartFile(m_startFile);
    m_fileType = FileTypeOf(m_startFile, kFileTypeOther);
    m_current = 1;
  } else {
    m_current = 0;
  }
  RaiseStepLabel();
  ShowPage(m_current);
  m_backButton->setEnabled(m_current != 0);

  // The custom colours belong to QColorDialog as a whole, not to one dialog, so setting them once
  // here serves every swatch. Slots 0 to 2 get two greys and white, the rest black.
  QColorDialog::setCustomColor(0, QColor(96, 96, 96));
  QColorDialog::setCustomColor(1, QColor(128, 128, 128));
  QColorDialog::setCustomColor(2, QColor(255, 255, 255));
  for (int slot = 3; slot < QColorDialog::customCount(); ++slot) QColorDialog::setCustomColor(slot, Qt::black);

  InstallWizardStyle();
  Connect();
}

CKiroWizard::~CKiroWizard() = default;

void CKiroWizard::BuildFrame() {
  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setContentsMargins(0, 0, 0, 0);
  m_mainLayout->setSpacing(0);

  m_headerRow = new QHBoxLayout();
  m_header = new QWidget(this);
  m_header->setObjectName(QStringLiteral("header"));
  m_header->setMaximumHeight(kHeaderHeight);
  m_header->setMinimumHeight(kHeaderHeight);
  // All the step labels share one rectangle, so only the one raised last is seen; RaiseStepLabel
  // relies on this.
  for (int i = 0; i < kPageCount; ++i) {
    QLabel* step = new QLabel(m_header);
    step->setObjectName(QStringLiteral("stepLabel%1").arg(i + 1));
    step->setGeometry(0, 0, kStepLabelWidth, kHeaderHeight);
    m_stepLabels[i] = step;
  }
  m_logoLabel = new QLabel(m_header);
  m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
  m_logoLabel->setGeometry(kStepLabelWidth, 0, kStepLabelWidth, kHeaderHeight);
  m_headerRow->addWidget(m_header);

  m_topSeparator = new QFrame(this);
  m_bottomSeparator = new QFrame(this);
  m_pageCell = new QGridLayout();
  m_pageCell->setContentsMargins(0, 0, 0, 0);

  m_buttonRow = new QHBoxLayout();
  m_backButton = new QPushButton(tr("< &Back"), this);
  m_nextButton = new QPushButton(tr("&Next >"), this);
  m_cancelButton = new QPushButton(tr("&Cancel"), this);
  m_backButton->setObjectName(QStringLiteral("backButton"));
  m_nextButton->setObjectName(QStringLiteral("nextButton"));
  m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
  for (QPushButton* button : {m_backButton, m_nextButton, m_cancelButton}) button->setFixedSize(82, 26);
  m_buttonRow->addStretch();
  m_buttonRow->addWidget(m_backButton);
  m_buttonRow->addSpacing(8);
  m_buttonRow->addWidget(m_nextButton);
  m_buttonRow->addSpacing(16);
  m_buttonRow->addWidget(m_cancelButton);
  m_buttonRow->addSpacing(8);

  m_mainLayout->addLayout(m_headerRow);
  m_mainLayout->addWidget(m_topSeparator);
  m_mainLayout->addLayout(m_pageCell);
  m_mainLayout->addWidget(m_bottomSeparator);
  m_mainLayout->addSpacing(8);
  m_mainLayout->addLayout(m_buttonRow);
  m_mainLayout->addSpacing(8);
}

void CKiroWizard::ReadPictures() {
  // Every picture goes through the one image object. QImage::load clears the image when it fails, so a
  // picture is read into a temporary first: a missing picture leaves the one read before it in place.
  const auto read = [this](const char* file) {
    QImage picture;
    if (picture.load(m_applicationFolder + QLatin1String(file))) m_image = picture;
    return QPixmap::fromImage(m_image);
  };
  m_logoLabel->setPixmap(read("bitmaps/logo.png"));
  const QPixmap background = read("bitmaps/step0.png");
  // Because read() falls back to the picture before it, this is null only when neither the logo
  // nor step0.png could be loaded. With step0.png alone missing, the logo becomes the background.
  if (!background.isNull()) {
    for (QLabel* step : m_stepLabels) {
      QPalette palette = step->palette();
      palette.setBrush(QPalette::Window, QBrush(background));
      step->setPalette(palette);
      step->setAutoFillBackground(true);
    }
  }
  // Number 0 is the shared background, so page index 0 takes step1.png and index 4 takes
  // step5.png.
  for (int i = 0; i < kPageCount; ++i) {
    const QByteArray file = QStringLiteral("bitmaps/step%1.png").arg(i + 1).toLatin1();
    m_stepLabels[i]->setPixmap(read(file.constData()));
  }
}

// Every page goes into the same grid cell and starts hidden, so exactly one must be shown at a
// time. The dialog is the parent and deletes the pages.
QWidget* CKiroWizard::AddPage(const char* name) {
  QWidget* page = new QWidget(this);
  page->setObjectName(QLatin1String(name));
  m_pageCell->addWidget(page, 0, 0);
  m_pages.append(page);
  page->hide();
  return page;
}

void CKiroWizard::Connect() {
  connect(m_backButton, &QPushButton::clicked, this, &CKiroWizard::SltPrev);
  connect(m_nextButton, &QPushButton::clicked, this, &CKiroWizard::SltNext);
  connect(m_cancelButton, &QPushButton::clicked, this, &CKiroWizard::SltCancel);
  // The activated signal comes only from a choice by the user, also when the same entry is chosen
  // again, so a preset can be reapplied after the size was edited by hand.
  connect(m_preset, &QComboBox::activated, this, &CKiroWizard::SltPOneResolution);
  connect(m_fileButton, &QPushButton::clicked, this, &CKiroWizard::SltPOneFilename);
  connect(m_loaderColorButton, &QPushButton::clicked, this, &CKiroWizard::SltPOneScreenColor);
  connect(m_windowColorButton, &QPushButton::clicked, this, &CKiroWizard::SltPLastPanelWindowColor);
  connect(m_viewportColorButton, &QPushButton::clicked, this, &CKiroWizard::SltPLastViewportColor);
  connect(m_lightColorButton, &QPushButton::clicked, this, &CKiroWizard::SltPTwoLightColor);
  connect(m_actionAdd, &QPushButton::clicked, this, &CKiroWizard::SltPThreeActionAdd);
  connect(m_actionRemove, &QPushButton::clicked, this, &CKiroWizard::SltPThreeActionRemove);
  connect(m_destinationButton, &QPushButton::clicked, this, &CKiroWizard::SltPLastDestination);
}

void CKiroWizard::ShowPage(int index) {
  m_pages.at(index)->show();
}

void CKiroWizard::HidePage(int index) {
  m_pages.at(index)->hide();
}

void CKiroWizard::RaiseStepLabel() {
  m_stepLabels[m_current]->raise();
}

// Keeps the name on page 1 and the one on the last page equal. It leaves m_fileType alone; each
// caller sets that itself right afterwards.
void CKiroWizard::SetStartFile(const QString& path) {
  m_fileName->setText(path);
  m_lastFileName->setText(path);
}

void CKiroWizard::SltNext() {
  const int last = kPageCount - 1;
  if (m_current == last) {
    if (!m_destination->text().isEmpty()) {
      const PublishOutcome outcome = Publish(CollectPublishSettings(), BuiltInViewerSettings());
      if (!outcome.problems.isEmpty()) {
        // The settings stay as they were, so that the user can mend the cause and press "&Finish" again.
        m_services->ShowError(this, PublishProblemsText(outcome));
        return;
      }
    }
    if (m_viewHtml->isChecked()) ViewHtml(!m_destination->text().isEmpty());
    // Closing rejects the dialog, so exec() returns 0 here just as it does after Cancel.
    close();
    return;
  }
  if (m_current >= kPageCount) return;
  // Page 1 cannot be left without a file: the chooser opens, and cancelling it keeps the user
  // here. This has to precede the scene test below, because choosing a file may change m_fileType.
  if (m_current == 1 && m_fileName->text().isEmpty()) {
    SltPOneFilename();
    if (m_fileName->text().isEmpty()) return;
  }
  if (m_current == 1 && m_fileType == kFileTypeScene) {
    // A scene has no mesh, light or camera settings of its own: skip straight to the last page.
    HidePage(1);
    // Page 3 is only a stopover: the common step below hides it again and adds one, so a scene
    // goes from 1 to 4.
    m_current = 3;
    ShowPage(m_current);
  }
  HidePage(m_current);
  ++m_current;
  ShowPage(m_current);
  // Decided on each arrival, since the user may have gone back and chosen a file of another type.
  if (m_current == 3) m_actionGroup->setVisible(m_fileType == kFileTypeSkinnedMesh);
  m_backButton->setEnabled(true);
  if (m_current == last) {
    m_nextButton->setText(tr("&Finish"));
    // Without a destination the Finish button stays disabled until SltPLastDestination receives a
    // folder.
    m_nextButton->setEnabled(!m_destination->text().isEmpty());
  }
  // Evaluated on every step forward, so the row comes back when a scene has been replaced by
  // another type of file.
  const bool hideViewportColor = m_current == 4 && m_fileType == kFileTypeScene;
  for (QWidget* widget : {static_cast<QWidget*>(m_viewportColorLabel), static_cast<QWidget*>(m_viewportColor),
                          static_cast<QWidget*>(m_viewportColorButton)}) {
    widget->setVisible(!hideViewportColor);
  }
  RaiseStepLabel();
}

void CKiroWizard::SltPrev() {
  const int last = kPageCount - 1;
  if (m_current > 0) {
    if (m_current == last) m_nextButton->setText(tr("&Next >"));
    // The reverse of the jump in SltNext: 4 becomes 2, and the common step below makes it 1.
    if (m_current == 4 && m_fileType == kFileTypeScene) {
      HidePage(4);
      m_current = 2;
      ShowPage(m_current);
    }
    HidePage(m_current);
    --m_current;
    ShowPage(m_current);
  }
  if (m_current == 0) m_backButton->setEnabled(false);
  // The last page may have left this button disabled for want of a destination; the earlier pages
  // need it enabled.
  m_nextButton->setEnabled(true);
  RaiseStepLabel();
}

void CKiroWizard::SltCancel() {
  close();
}

void CKiroWizard::SltPOneFilename() {
  FileRequest request;
  request.parent = this;
  request.caption = tr("Select a 3D file");
  request.startAt = m_fileName->text();
  request.filter = tr("3D files") + QStringLiteral(" (*.msh *.skn *.scn)");
  const QString chosen = m_services->AskFileName(request);
  if (chosen.isEmpty()) return;
  SetStartFile(chosen);
  // The current type is the fallback here, so a name with an unrecognised ending keeps the type
  // chosen before, whereas at start-up the fallback is kFileTypeOther.
  m_fileType = FileTypeOf(chosen, m_fileType);
}

void CKiroWizard::SltPOneResolution(int index) {
  // Rejects an index of -1, which a combo box uses for no entry. Index 1, for example, sets 100 by
  // 56.
  if (index < 0 || index >= m_presets.size()) return;
  m_width->setValue(m_presets.at(index).width.toInt());
  m_height->setValue(m_presets.at(index).height.toInt());
}

// An invalid colour means that nothing was chosen, and the initial colour is kept.
QColor CKiroWizard::PickColor(const QColor& initial) {
  const QColor chosen = m_services->AskColor(initial);
  return chosen.isValid() ? chosen : initial;
}

// The swatch's Window palette colour is itself the stored value: it is where the colour dialog
// starts and where the result is written back.
void CKiroWizard::PickSwatchColor(QFrame* swatch) {
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, PickColor(palette.color(QPalette::Window)));
  swatch->setPalette(palette);
}

void CKiroWizard::SltPOneScreenColor() {
  PickSwatchColor(m_loaderColor);
}

void CKiroWizard::SltPTwoLightColor() {
  PickSwatchColor(m_lightColor);
}

void CKiroWizard::SltPLastPanelWindowColor() {
  PickSwatchColor(m_windowColor);
}

void CKiroWizard::SltPLastViewportColor() {
  PickSwatchColor(m_viewportColor);
}

void CKiroWizard::SltPThreeActionAdd() {
  FileRequest request;
  request.parent = this;
  request.caption = tr("Select an action file");
  if (!m_actionPaths.isEmpty()) request.startAt = m_actionPaths.last();
  request.filter = tr("Action files") + QStringLiteral(" (*.act)");
  const QString chosen = m_services->AskFileName(request);
  if (chosen.isEmpty()) return;
  // Row n of the list and entry n of m_actionPaths describe the same action, so both are appended
  // together. The list shows the short name while the path is kept for publishing.
  m_actionList->addItem(ActionNameOf(chosen));
  m_actionPaths.append(chosen);
}

void CKiroWizard::SltPThreeActionRemove() {
  const int index = m_actionList->currentRow();
  // currentRow() is -1 when no row is current, as in an empty list.
  if (index < 0) return;
  m_actionPaths.removeAt(index);
  // takeItem() only detaches the item and gives up ownership, so it must be deleted here.
  delete m_actionList->takeItem(index);
}

void CKiroWizard::SltPLastDestination() {
  FileRequest request;
  request.parent = this;
  request.caption = tr("Select destination directory");
  request.startAt = m_destination->text();
  request.directoryOnly = true;
  const QString chosen = m_services->AskFileName(request);
  if (chosen.isEmpty()) return;
  m_destination->setText(chosen);
  m_nextButton->setEnabled(!m_destination->text().isEmpty());
}

// The path is made absolute first, so a destination given relative to the working directory still
// yields a complete file URL. The flag only selects the wording of the error message.
void CKiroWizard::ViewHtml(bool published) {
  // The page goes to the desktop as a file URL: no shell sees the path, so quotes, spaces or any other
  // character in it cannot become part of a command.
  const QString page = QFileInfo(PublishedPagePath(m_destination->text())).absoluteFilePath();
  if (m_services->OpenInBrowser(QUrl::fromLocalFile(page))) return;
  // Without a browser the dialog would close as if all went well; the user must learn where the page is.
  const QString shown = WithoutControlCharacters(QDir::toNativeSeparators(page));
  m_services->ShowError(this, published ? tr("The page was published but could not be opened in a browser. "
                                             "It is at:\n%1")
                                              .arg(shown)
                                        : tr("The page %1 could not be opened in a browser.").arg(shown));
}
