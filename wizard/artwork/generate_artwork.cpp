// Draws the wizard's header pictures: the step background, one strip per step and the logo.
// Usage: kiro_wizard_artwork <output folder>; writes step0.png .. step5.png and logo.png there.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>

namespace {

constexpr int kWidth = 378;
constexpr int kHeight = 100;
const QColor kInk(255, 255, 255);
const QColor kAccent(255, 196, 64);

// Indexed by step - 1, so DrawStep takes steps 1 to 5 only; the dot row, the "of 5" text and the
// loop in main repeat that count and must change with it.
const char* const kStepTitles[5] = {"Welcome", "File and player", "Mesh and light", "Camera and animation", "Publish"};

// The fill is needed in both cases, since a new QImage holds uninitialised pixels. A strip that is
// not opaque keeps its alpha, so that whatever lies behind shows around its text and dots.
QImage NewImage(bool opaque) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(opaque ? QColor(20, 40, 80) : QColor(0, 0, 0, 0));
  return image;
}

// Sized in pixels rather than points, so that the text fits its fixed rectangles whatever the
// image's resolution setting.
QFont HeaderFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// A dark blue band fading to teal, with faint diagonal lines: the backdrop of every step strip.
QImage DrawBackground() {
  QImage image = NewImage(true);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, kWidth, kHeight);
  gradient.setColorAt(0.0, QColor(18, 36, 78));
  gradient.setColorAt(1.0, QColor(24, 110, 130));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QPen(QColor(255, 255, 255, 18), 1));
  // Starts one height left of the image, because each line runs 100 pixels right as it rises 100:
  // the first goes from (-100, 100) to (0, 0), and without these the upper left corner would stay
  // bare.
  for (int x = -kHeight; x < kWidth; x += 12) painter.drawLine(x, kHeight, x + kHeight, 0);
  return image;
}

// Step n of 5: its title and a row of five dots with the current one lit.
QImage DrawStep(int step) {
  QImage image = NewImage(false);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(kInk);
  painter.setFont(HeaderFont(13, false));
  painter.drawText(QRect(20, 14, kWidth - 40, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Step %1 of 5").arg(step));
  painter.setFont(HeaderFont(22, true));
  painter.drawText(QRect(20, 34, kWidth - 40, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(kStepTitles[step - 1]));
  for (int i = 1; i <= 5; ++i) {
    const QPointF centre(26 + (i - 1) * 22, 80);
    painter.setPen(QPen(kInk, 1.5));
    // At step 3, dots 1 and 2 are translucent white, dot 3 has the accent colour, and 4 and 5 are
    // outlines only.
    painter.setBrush(i == step ? kAccent : (i < step ? QColor(255, 255, 255, 160) : Qt::transparent));
    painter.drawEllipse(centre, 6, 6);
  }
  return image;
}

// The name "Kiro" beside a wire cube, on white.
QImage DrawLogo() {
  QImage image = NewImage(true);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF front[4] = {{250, 36}, {300, 36}, {300, 86}, {250, 86}};
  // Shifts the front face to the back one; y grows downwards, so -20 is up, and (300, 36) becomes
  // (322, 16).
  const QPointF offset(22, -20);
  painter.setPen(QPen(QColor(24, 110, 130), 2));
  painter.setBrush(QColor(24, 110, 130, 40));
  QPolygonF top({front[0], front[1], front[1] + offset, front[0] + offset});
  QPolygonF side({front[1], front[2], front[2] + offset, front[1] + offset});
  painter.drawPolygon(top);
  painter.drawPolygon(side);
  painter.setBrush(QColor(18, 36, 78, 60));
  painter.drawPolygon(front, 4);
  painter.setPen(QColor(18, 36, 78));
  painter.setFont(HeaderFont(44, true));
  painter.drawText(QRect(40, 12, 190, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kiro"));
  painter.setPen(QColor(90, 90, 90));
  painter.setFont(HeaderFont(13, false));
  painter.drawText(QRect(42, 66, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("publish wizard"));
  return image;
}

bool Save(const QImage& image, const QDir& folder, const QString& name) {
  if (image.save(folder.filePath(name), "PNG")) return true;
  std::fprintf(stderr, "kiro_wizard_artwork: cannot write %s\n", qPrintable(folder.filePath(name)));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform when constructed; offscreen
  // needs no display, and a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  // Checked after the construction, because QGuiApplication takes the options it knows out of argc
  // and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiro_wizard_artwork <output folder>\n");
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) return 1;
  bool ok = Save(DrawBackground(), folder, QStringLiteral("step0.png"));
  // Save stands left of && so that an earlier failure doesn't skip the remaining pictures, yet
  // still makes the exit status 1.
  for (int step = 1; step <= 5; ++step) ok = Save(DrawStep(step), folder, QStringLiteral("step%1.png").arg(step)) && ok;
  ok = Save(DrawLogo(), folder, QStringLiteral("logo.png")) && ok;
  return ok ? 0 : 1;
}
