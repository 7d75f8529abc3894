// The five pages of the wizard: every control sits at a fixed position inside its page or group.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "kiro_wizard.h"
#include "wizard/build_settings.h"

namespace {

// Height of a label, spin box, combo box or line edit, and also the side of the square check boxes
// and pick buttons. Rows mostly start 30 pixels apart, so 20 leaves a gap of 10, and a value above
// 30 would make neighbouring rows overlap.
constexpr int kRowHeight = 20;
// Left edge of the control column, measured inside the page or group. AddTriple works from its own
// literal 130, so moving this column means changing that number too.
constexpr int kControlX = 130;

// Relies on the order in which AddTriple fills the array: X, Y, Z.
Triple TripleOf(const std::array<QSpinBox*, 3>& boxes) {
  return Triple{boxes[0]->value(), boxes[1]->value(), boxes[2]->value()};
}

// Reads the palette role that AddSwatch writes. The palette is where the export finds a colour, so
// code that changes a swatch must set this same role.
QColor SwatchColor(const QFrame* swatch) {
  return swatch->palette().color(QPalette::Window);
}

}  // namespace

// The parent owns the label, as it does with the widgets of the other Add helpers, so the returned
// pointer must not be deleted separately. Position and width count from the parent's corner, not
// the window's.
QLabel* CKiroWizard::AddLabel(QWidget* parent, const QString& text, int x, int y, int width) {
  QLabel* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(x, y, width, kRowHeight);
  return label;
}

QSpinBox* CKiroWizard::AddSpinBox(QWidget* parent, const char* name, int x, int y, int width, int minimum, int maximum,
                                  int value) {
  QSpinBox* box = new QSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  // The range must come before the value: a new QSpinBox runs from 0 to 99 and cuts what lies
  // outside, so the near attenuation's 400 would become 99 and the light's -500 would become 0.
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setGeometry(x, y, width, kRowHeight);
  // The number comes from the argument and not from the box, so the default passed in has to lie
  // within minimum and maximum for the tooltip to match what the box shows.
  box->setToolTip(tr("Default: ") + QString::number(value));
  return box;
}

// Takes no x because check boxes stand in the control column. The box has no text of its own; the
// caller puts a separate label beside it, and clicking that label does not toggle the box.
QCheckBox* CKiroWizard::AddCheckBox(QWidget* parent, const char* name, int y, bool checked, const QString& note) {
  QCheckBox* box = new QCheckBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setChecked(checked);
  box->setGeometry(kControlX, y, kRowHeight, kRowHeight);
  const QString value = checked ? tr("ON") : tr("OFF");
  // A note gets its own line above the default, as in "Display the Mesh panel" and then "Default:
  // OFF"; without a note the tooltip is the default alone, with no blank first line.
  box->setToolTip((note.isEmpty() ? QString() : note + QLatin1Char('\n')) + tr("Default: ") + value);
  return box;
}

// The position in items is what gets exported, as CollectPublishSettings reads currentIndex for
// the mesh modes. Adding an entry in the middle or sorting the items would change the meaning of
// the later positions.
QComboBox* CKiroWizard::AddComboBox(QWidget* parent, const char* name, int x, int y, const QStringList& items,
                                    int current) {
  QComboBox* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  box->setCurrentIndex(current);
  box->setGeometry(x, y, 130, kRowHeight);
  // Read back from the box after the index is set, so the tooltip names the entry itself: index 3
  // of the render modes gives "Texture". An index outside the items would leave the name empty.
  box->setToolTip(tr("Default: ") + box->currentText());
  return box;
}

// Lays out three label and box pairs, 70 pixels apart, with the same range for each. The third box
// starts at 150 + 140 = 290 and ends at 330, which still fits the groups that are 350 wide.
std::array<QSpinBox*, 3> CKiroWizard::AddTriple(QWidget* parent, const char* name, int y, int minimum, int maximum,
                                                const Triple& values) {
  const int value[3] = {values.x, values.y, values.z};
  // QT_TR_NOOP only marks the letters for translation and leaves them as they are; the label below
  // translates them when it is made.
  static const char* const axis[3] = {QT_TR_NOOP("X"), QT_TR_NOOP("Y"), QT_TR_NOOP("Z")};
  std::array<QSpinBox*, 3> boxes{};
  for (int i = 0; i < 3; ++i) {
    AddLabel(parent, tr(axis[i]), 130 + 70 * i, y, 20);
    // Built from the untranslated letter, so "meshAngle" gives "meshAngleX", "meshAngleY" and
    // "meshAngleZ" in every language and lookups by object name keep working.
    const QByteArray boxName = QByteArray(name) + axis[i];
    boxes[i] = AddSpinBox(parent, boxName.constData(), 150 + 70 * i, y, 40, minimum, maximum, value[i]);
  }
  return boxes;
}

QFrame* CKiroWizard::AddSwatch(QWidget* parent, const char* name, int x, int y, const QColor& color) {
  QFrame* swatch = new QFrame(parent);
  swatch->setObjectName(QLatin1String(name));
  swatch->setFrameShape(QFrame::Box);
  swatch->setFrameShadow(QFrame::Raised);
  swatch->setGeometry(x, y, 50, kRowHeight);
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, color);
  swatch->setPalette(palette);
  // A child widget does not paint its own background by default; without this the parent would
  // show through and the colour set above would stay invisible.
  swatch->setAutoFillBackground(true);
  return swatch;
}

QPushButton* CKiroWizard::AddPickButton(QWidget* parent, const char* name, int x, int y, const QString& toolTip) {
  QPushButton* button = new QPushButton(QStringLiteral("..."), parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(x, y, kRowHeight, kRowHeight);
  button->setToolTip(toolTip);
  return button;
}

// Each entry of the list becomes one line and an empty QString becomes a blank line. The address
// is put in after translation, so a translated sentence has to keep its %1.
void CKiroWizard::BuildPageWelcome() {
  PageWelcome = AddPage("PageWelcome");
  const QString text =
      QStringList{
          tr("This wizard is designed to help you exporting easily 3D objects, 3D skins, 3D animations & bones to "
             "an HTML page."),
          tr("Please check that the Vendrel viewer is installed on your system (%1).")
              .arg(QLatin1String(KIRO_MAKER_URL)),
          QString(),
          tr("Kiro is the Vendrel exporter: this wizard can be used in addition to the Kiro plug-in for 3dsMAX."),
          tr("The technology used in this wizard is provided by Vendrel."),
          QString(),
          tr("Follow the next steps to export your MSH, SCN, SKN files created with Kiro exporter for 3dsMAX."),
          QString(),
          tr("Enjoy"),
      }
          .join(QLatin1Char('\n'));
  QLabel* welcome = new QLabel(text, PageWelcome);
  welcome->setObjectName(QStringLiteral("welcomeText"));
  // Plain text keeps the line breaks made by the join; as rich text they would collapse into
  // spaces.
  welcome->setTextFormat(Qt::PlainText);
  welcome->setWordWrap(true);
  welcome->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  welcome->setGeometry(35, 50, 720, 360);
  QFont font = welcome->font();
  font.setPointSize(10);
  welcome->setFont(font);
}

void CKiroWizard::BuildPageOne() {
  PageOne = AddPage("PageOne");
  // m_presets must be filled before this page is built and hold at least seven entries. The same
  // index 6 selects the entry in the combo box below; change both together, or the list would show
  // another resolution than the width and height boxes.
  const ResolutionPreset& preset = m_presets.at(6);

  AddLabel(PageOne, tr("Filename"), 20, 20);
  m_fileName = new QLineEdit(PageOne);
  m_fileName->setObjectName(QStringLiteral("pageOneFileName"));
  m_fileName->setGeometry(kControlX, 20, 230, kRowHeight);
  // Focus comes by a click and not by the Tab key; the width and height boxes and the destination
  // field follow the same rule.
  m_fileName->setFocusPolicy(Qt::ClickFocus);
  m_fileButton = AddPickButton(PageOne, "pageOneFileButton", 370, 20, tr("Select a 3D file"));

  AddLabel(PageOne, tr("Resolution"), 20, 50);
  // Presets store their numbers as text. Text that is no number converts to 0, which the box
  // raises to its minimum of 1, and a preset wider than 1600 would be cut to 1600.
  m_width = AddSpinBox(PageOne, "pageOneWidth", kControlX, 50, 55, 1, 1600, preset.width.toInt());
  m_width->setFocusPolicy(Qt::ClickFocus);
  QLabel* by = AddLabel(PageOne, tr("X"), 185, 50, 15);
  by->setAlignment(Qt::AlignCenter);
  m_height = AddSpinBox(PageOne, "pageOneHeight", 200, 50, 55, 1, 1200, preset.height.toInt());
  m_height->setFocusPolicy(Qt::ClickFocus);
  QStringList presetItems;
  for (const ResolutionPreset& p : m_presets) {
    // A preset of "640", "480" and "4/3", for example, reads "640 x 480  (4/3)". Entries keep the
    // order of m_presets, so a row in the combo box is also an index into that list.
    presetItems << p.width + QStringLiteral(" x ") + p.height + QStringLiteral("  (") + p.aspect + QLatin1Char(')');
  }
  m_preset = AddComboBox(PageOne, "pageOnePreset", 260, 50, presetItems, 6);

  AddLabel(PageOne, tr("Frame rate"), 20, 80);
  m_frameRate = AddSpinBox(PageOne, "pageOneFrameRate", kControlX, 80, 55, 20, 60, 40);

  AddLabel(PageOne, tr("Loader"), 20, 120);
  m_loader = AddCheckBox(PageOne, "pageOneLoader", 120, false, tr("Recommanded for big files (>100Kb)"));
  AddLabel(PageOne, tr("Loader color"), 200, 120);
  // One constant feeds both the swatch and the tooltip of its button, so the stated default cannot
  // differ from the colour first shown. The light colour and the greys of the last page work the
  // same way.
  const QColor loaderColor(96, 96, 96);
  m_loaderColor = AddSwatch(PageOne, "pageOneLoaderColor", 310, 120, loaderColor);
  m_loaderColorButton =
      AddPickButton(PageOne, "pageOneLoaderColorButton", 370, 120,
                    tr("Pick up a color") + QLatin1Char('\n') + tr("Default: ") + ColorText(loaderColor));

  AddLabel(PageOne, tr("Z-buffer"), 20, 150);
  m_zBuffer = AddCheckBox(PageOne, "pageOneZBuffer", 150, false);
  AddLabel(PageOne, tr("Super sample"), 20, 180);
  m_superSample = AddCheckBox(PageOne, "pageOneSuperSample", 180, false,
                              tr("Automatically desactived when using sequence or action"));
  AddLabel(PageOne, tr("Full screen"), 20, 210);
  m_fullScreen = AddCheckBox(PageOne, "pageOneFullScreen", 210, false);
}

// The two groups stand side by side: the first ends at 20 + 350 = 370 and the second begins at
// 390. Their controls are children of the group, so moving a group takes its rows along.
void CKiroWizard::BuildPageTwo() {
  PageTwo = AddPage("PageTwo");

  QGroupBox* mesh = new QGroupBox(tr("Mesh"), PageTwo);
  mesh->setObjectName(QStringLiteral("meshGroup"));
  mesh->setGeometry(20, 20, 350, 210);
  AddLabel(mesh, tr("Render mode"), 20, 30);
  // Starts on index 3, the last entry; the shade mode likewise starts on its last entry and the
  // cull mode on its first.
  m_renderMode =
      AddComboBox(mesh, "meshRenderMode", kControlX, 30, {tr("Dots"), tr("Wireframe"), tr("Solid"), tr("Texture")}, 3);
  AddLabel(mesh, tr("Shade mode"), 20, 60);
  m_shadeMode = AddComboBox(mesh, "meshShadeMode", kControlX, 60, {tr("None"), tr("Lambert"), tr("Gouraud")}, 2);
  AddLabel(mesh, tr("Cull mode"), 20, 90);
  m_cullMode = AddComboBox(mesh, "meshCullMode", kControlX, 90, {tr("Front"), tr("Back"), tr("Both")}, 0);
  AddLabel(mesh, tr("Angle"), 20, 140);
  m_meshAngle = AddTriple(mesh, "meshAngle", 140, 0, 360, Triple{0, 0, 0});
  AddLabel(mesh, tr("Pivot"), 20, 170);
  m_pivot = AddTriple(mesh, "meshPivot", 170, 0, 360, Triple{0, 0, 0});

  QGroupBox* light = new QGroupBox(tr("Light"), PageTwo);
  light->setObjectName(QStringLiteral("lightGroup"));
  light->setGeometry(390, 20, 350, 210);
  AddLabel(light, tr("Position"), 20, 30);
  m_lightPosition = AddTriple(light, "lightPosition", 30, -10000, 10000, Triple{250, 125, -500});
  AddLabel(light, tr("Color"), 20, 60);
  const QColor lightColor(255, 255, 255);
  m_lightColor = AddSwatch(light, "lightColor", kControlX, 60, lightColor);
  m_lightColorButton =
      AddPickButton(light, "lightColorButton", 190, 60,
                    tr("Pick up a color") + QLatin1Char('\n') + tr("Default: ") + ColorText(lightColor));
  AddLabel(light, tr("Near attenuation"), 20, 110);
  m_nearAttenuation = AddSpinBox(light, "lightNear", kControlX, 110, 60, -10000, 10000, 400);
  AddLabel(light, tr("Far attenuation"), 20, 140);
  m_farAttenuation = AddSpinBox(light, "lightFar", kControlX, 140, 60, -10000, 10000, 900);
  AddLabel(light, tr("Intensity"), 20, 170);
  // The box holds whole numbers only, so 0 to 100 covers 0.0 to 10.0. The value is collected
  // undivided into intensityTenths.
  m_intensity = AddSpinBox(light, "lightIntensity", kControlX, 170, 60, 0, 100, 10);  // tenths: 10 is 1.0
}

void CKiroWizard::BuildPageThree() {
  PageThree = AddPage("PageThree");

  QGroupBox* camera = new QGroupBox(tr("Camera"), PageThree);
  camera->setObjectName(QStringLiteral("cameraGroup"));
  camera->setGeometry(20, 10, 350, 130);
  AddLabel(camera, tr("Position"), 20, 30);
  // The default camera stands 200 units from the origin along negative Z, and the default target
  // is the origin itself.
  m_cameraPosition = AddTriple(camera, "cameraPosition", 30, -10000, 10000, Triple{0, 0, -200});
  AddLabel(camera, tr("Target position"), 20, 60);
  m_cameraTarget = AddTriple(camera, "cameraTarget", 60, -10000, 10000, Triple{0, 0, 0});
  AddLabel(camera, tr("FOV"), 20, 90);
  m_fieldOfView = AddSpinBox(camera, "cameraFov", kControlX, 90, 60, 10, 180, 80);

  QGroupBox* interaction = new QGroupBox(tr("Camera interaction"), PageThree);
  interaction->setObjectName(QStringLiteral("interactionGroup"));
  interaction->setGeometry(20, 150, 350, 130);
  AddLabel(interaction, tr("Orbit"), 20, 30);
  m_orbit = AddCheckBox(interaction, "cameraOrbit", 30, false);
  AddLabel(interaction, tr("Zoom"), 20, 60);
  m_zoom = AddCheckBox(interaction, "cameraZoom", 60, false);
  AddLabel(interaction, tr("Pan"), 20, 90);
  m_pan = AddCheckBox(interaction, "cameraPan", 90, false);

  QGroupBox* sequence = new QGroupBox(tr("Object animation sequence"), PageThree);
  sequence->setObjectName(QStringLiteral("sequenceGroup"));
  sequence->setGeometry(390, 10, 350, 130);
  AddLabel(sequence, tr("Activated"), 20, 30);
  // The one check box on this page that starts ticked, so an export with untouched settings
  // includes the sequence.
  m_sequence = AddCheckBox(sequence, "sequenceActivated", 30, true);
  AddLabel(sequence, tr("Speed"), 20, 60);
  m_sequenceSpeed = AddSpinBox(sequence, "sequenceSpeed", kControlX, 60, 60, 1, 50, 12);
  AddLabel(sequence, tr("Angle"), 20, 90);
  // Goes well past 360, where the mesh angle stops: the default of 720 for X is twice that limit.
  m_sequenceAngle = AddTriple(sequence, "sequenceAngle", 90, 0, 10000, Triple{720, 360, 360});

  // Kept in a member, unlike the other groups of this page, so the group can be reached as a whole
  // after the page is built.
  m_actionGroup = new QGroupBox(tr("Object action(s)"), PageThree);
  m_actionGroup->setObjectName(QStringLiteral("actionGroup"));
  m_actionGroup->setGeometry(390, 150, 350, 130);
  // Starts empty. The rows hold display names, while the paths live in m_actionPaths; both have to
  // grow and shrink together, because CollectPublishSettings pairs them by row.
  m_actionList = new QListWidget(m_actionGroup);
  m_actionList->setObjectName(QStringLiteral("actionList"));
  m_actionList->setGeometry(20, 30, 210, 80);
  m_actionList->setFocusPolicy(Qt::ClickFocus);
  m_actionAdd = new QPushButton(tr("Add..."), m_actionGroup);
  m_actionAdd->setObjectName(QStringLiteral("actionAdd"));
  m_actionAdd->setGeometry(240, 30, 90, kRowHeight);
  m_actionAdd->setToolTip(tr("Select an action file"));
  m_actionRemove = new QPushButton(tr("Remove"), m_actionGroup);
  m_actionRemove->setObjectName(QStringLiteral("actionRemove"));
  m_actionRemove->setGeometry(240, 60, 90, kRowHeight);
  m_actionRemove->setToolTip(tr("Remove selected action from list"));
}

void CKiroWizard::BuildPageLast() {
  PageLast = AddPage("PageLast");

  AddLabel(PageLast, tr("Filename"), 20, 20);
  m_lastFileName = new QLineEdit(PageLast);
  m_lastFileName->setObjectName(QStringLiteral("lastFileName"));
  m_lastFileName->setGeometry(kControlX, 20, 230, kRowHeight);
  // Shows a name but takes no input; the path that is exported comes from the field on page one.
  m_lastFileName->setEnabled(false);

  AddLabel(PageLast, tr("Destination"), 20, 50);
  m_destination = new QLineEdit(PageLast);
  m_destination->setObjectName(QStringLiteral("lastDestination"));
  m_destination->setGeometry(kControlX, 50, 230, kRowHeight);
  m_destination->setFocusPolicy(Qt::ClickFocus);
  m_destinationButton =
      AddPickButton(PageLast, "lastDestinationButton", 370, 50, tr("Select the destination directory"));

  const QColor grey(128, 128, 128);
  const QString pickGrey = tr("Pick up a color") + QLatin1Char('\n') + tr("Default: ") + ColorText(grey);
  // Kept and named, unlike most labels, so it can be handled together with its swatch and button.
  m_viewportColorLabel = AddLabel(PageLast, tr("Viewport color"), 20, 100);
  m_viewportColorLabel->setObjectName(QStringLiteral("viewportColorLabel"));
  m_viewportColor = AddSwatch(PageLast, "viewportColor", kControlX, 100, grey);
  m_viewportColorButton = AddPickButton(PageLast, "viewportColorButton", 190, 100, pickGrey);

  AddLabel(PageLast, tr("View html"), 20, 130);
  m_viewHtml = AddCheckBox(PageLast, "viewHtml", 130, true, tr("View the scene when publish finished"));

  QGroupBox* panels = new QGroupBox(tr("Panels"), PageLast);
  panels->setObjectName(QStringLiteral("panelsGroup"));
  panels->setGeometry(440, 20, 230, 190);
  AddLabel(panels, tr("Window color"), 20, 30);
  m_windowColor = AddSwatch(panels, "panelWindowColor", kControlX, 30, grey);
  m_windowColorButton = AddPickButton(panels, "panelWindowColorButton", 190, 30, pickGrey);
  AddLabel(panels, tr("Mesh"), 20, 60);
  m_windowMesh = AddCheckBox(panels, "panelMesh", 60, false, tr("Display the Mesh panel"));
  AddLabel(panels, tr("Light"), 20, 90);
  m_windowLight = AddCheckBox(panels, "panelLight", 90, false, tr("Display the Light panel"));
  AddLabel(panels, tr("Camera"), 20, 120);
  m_windowCamera = AddCheckBox(panels, "panelCamera", 120, false, tr("Display the Camera panel"));
  AddLabel(panels, tr("Player"), 20, 150);
  m_windowPlayer = AddCheckBox(panels, "panelPlayer", 150, false, tr("Display the Player panel"));
}

// Takes a snapshot of the controls and changes none of them. The pages must have been built, since
// their controls are read without a null check. Values go over as they stand: an empty destination
// or source path is passed on, so checking them is up to the caller.
PublishSettings CKiroWizard::CollectPublishSettings() const {
  PublishSettings s;
  s.destination = m_destination->text();
  s.applicationFolder = m_applicationFolder;
  s.sourcePath = m_fileName->text();
  s.width = m_width->value();
  s.height = m_height->value();
  s.fullScreen = m_fullScreen->isChecked();
  s.frameRate = m_frameRate->value();
  s.loader = m_loader->isChecked();
  s.loaderColor = SwatchColor(m_loaderColor);
  s.viewportColor = SwatchColor(m_viewportColor);
  s.zBuffer = m_zBuffer->isChecked();
  s.superSample = m_superSample->isChecked();
  s.renderMode = m_renderMode->currentIndex();
  s.shadeMode = m_shadeMode->currentIndex();
  s.cullMode = m_cullMode->currentIndex();
  s.meshAngle = TripleOf(m_meshAngle);
  s.pivot = TripleOf(m_pivot);
  // Row i of the list supplies the name for path i. If the list had fewer rows than there are
  // paths, item(i) would return null and be dereferenced; if a row were removed from the list
  // alone, the later names would move to the wrong paths.
  for (int i = 0; i < m_actionPaths.size(); ++i) {
    s.actions.append(PublishedAction{m_actionPaths.at(i), m_actionList->item(i)->text()});
  }
  s.cameraPosition = TripleOf(m_cameraPosition);
  s.cameraTarget = TripleOf(m_cameraTarget);
  s.fieldOfView = m_fieldOfView->value();
  s.orbit = m_orbit->isChecked();
  s.zoom = m_zoom->isChecked();
  s.pan = m_pan->isChecked();
  s.lightPosition = TripleOf(m_lightPosition);
  s.lightColor = SwatchColor(m_lightColor);
  s.nearAttenuation = m_nearAttenuation->value();
  s.farAttenuation = m_farAttenuation->value();
  s.intensityTenths = m_intensity->value();
  s.sequence = m_sequence->isChecked();
  s.sequenceSpeed = m_sequenceSpeed->value();
  s.sequenceAngle = TripleOf(m_sequenceAngle);
  s.windowColor = SwatchColor(m_windowColor);
  s.windowMesh = m_windowMesh->isChecked();
  s.windowLight = m_windowLight->isChecked();
  s.windowCamera = m_windowCamera->isChecked();
  s.windowPlayer = m_windowPlayer->isChecked();
  return s;
}
