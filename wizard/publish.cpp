#include "publish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <iostream>

#include "file_names.h"
#include "wizard/build_settings.h"

namespace {

const QString kRule = QStringLiteral("#----------------------");

void AddSectionHeader(QStringList& lines, const char* name) {
  lines << kRule << QStringLiteral("# %1 parameters").arg(QLatin1String(name)) << kRule;
}

QString KeyLine(const char* key, const QString& value) {
  return QLatin1String(key) + QLatin1Char('=') + value;
}

QString AttributeText(const QString& text) {
  return WithoutControlCharacters(text).toHtmlEscaped();
}

// The dialog stays silent; a single line on standard error tells a user why a file is missing.
void ReportFailure(const QString& text) {
  std::cerr << "kirowizard: " << WithoutControlCharacters(text).toLocal8Bit().constData() << std::endl;
}

QString CanonicalPath(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  // A file that does not exist yet: resolve its folder, so that "..", "." and symlinked folders still
  // lead to the same name as the file they would reach.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (!folder.isEmpty()) return folder + QLatin1Char('/') + info.fileName();
  return QDir::cleanPath(info.absoluteFilePath());
}

// Writes data to path; the old file stays in place until the new content is complete on disk.
bool ReplaceFile(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile file(path);
  // Unbuffered, so that a failing write is seen here and not lost in the flush at commit().
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    *error = file.errorString();
    return false;
  }
  if (file.write(data) != data.size()) {
    *error = file.errorString();
    file.cancelWriting();
    file.commit();
    return false;
  }
  if (!file.commit()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

// The parameter file and index.html must never take the place of a file that is being published.
bool WritePublishedLines(const QString& path, const QStringList& lines, const PublishSettings& settings) {
  QStringList published{settings.sourcePath};
  for (const PublishedAction& action : settings.actions) published << action.path;
  for (const QString& file : published) {
    if (!file.isEmpty() && IsSameFile(path, file)) {
      ReportFailure(QStringLiteral("not writing %1: it is a file being published").arg(path));
      return false;
    }
  }
  return WriteLines(path, lines);
}

}  // namespace

ViewerSettings BuiltInViewerSettings() {
  return ViewerSettings{QStringLiteral(KIRO_VIEWER_CLASS_ID), QStringLiteral(KIRO_VIEWER_INSTALLER_URL),
                        QStringLiteral(KIRO_VIEWER_MIME_TYPE), QStringLiteral(KIRO_VIEWER_PLUGIN_PAGE_URL)};
}

QString BoolText(bool flag) {
  return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString ColorText(const QColor& color) {
  return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

QString TripleText(const Triple& triple) {
  return QStringLiteral("%1,%2,%3").arg(triple.x).arg(triple.y).arg(triple.z);
}

QString IntensityText(int tenths) {
  return QString::number(tenths * 0.1, 'g', 6);
}

QString DestinationFolder(const QString& destination) {
  return destination.endsWith(QLatin1Char('/')) ? destination : destination + QLatin1Char('/');
}

QStringList BuildIni(const PublishSettings& s) {
  QStringList lines;
  AddSectionHeader(lines, "script");
  lines << KeyLine("resolution", QStringLiteral("%1,%2").arg(s.width).arg(s.height))
        << KeyLine("fullscreen", BoolText(s.fullScreen)) << KeyLine("fps", QString::number(s.frameRate)) << QString();

  AddSectionHeader(lines, "loader");
  lines << KeyLine("loader", BoolText(s.loader)) << KeyLine("loader_col", ColorText(s.loaderColor)) << QString();

  AddSectionHeader(lines, "viewport");
  lines << KeyLine("viewport_col", ColorText(s.viewportColor)) << KeyLine("zbuffer", BoolText(s.zBuffer))
        << KeyLine("supersample", BoolText(s.superSample)) << QString();

  AddSectionHeader(lines, "mesh");
  lines << KeyLine("filename", WithoutControlCharacters(FileNameOf(s.sourcePath)))
        << KeyLine("rendermode", QString::number(s.renderMode)) << KeyLine("shademode", QString::number(s.shadeMode))
        << KeyLine("cullmode", QString::number(s.cullMode)) << KeyLine("mesh_angle", TripleText(s.meshAngle))
        << KeyLine("pivot_pos", TripleText(s.pivot)) << QString();

  AddSectionHeader(lines, "action");
  for (qsizetype i = 0; i < s.actions.size(); ++i) {
    const PublishedAction& action = s.actions.at(i);
    const QString value = FileNameOf(action.path) + QLatin1Char(';') + action.shownName;
    lines << QString::asprintf("action%02d=", int(i + 1)) + WithoutControlCharacters(value);
  }
  lines << QString();

  AddSectionHeader(lines, "camera");
  lines << KeyLine("camera_pos", TripleText(s.cameraPosition)) << KeyLine("fov", QString::number(s.fieldOfView))
        << KeyLine("target_pos", TripleText(s.cameraTarget)) << KeyLine("interaction_orbit", BoolText(s.orbit))
        << KeyLine("interaction_zoom", BoolText(s.zoom)) << KeyLine("interaction_pan", BoolText(s.pan)) << QString();

  AddSectionHeader(lines, "light");
  lines << KeyLine("light_pos", TripleText(s.lightPosition)) << KeyLine("light_col", ColorText(s.lightColor))
        << KeyLine("near", QString::number(s.nearAttenuation)) << KeyLine("far", QString::number(s.farAttenuation))
        << KeyLine("intensity", IntensityText(s.intensityTenths)) << QString();

  AddSectionHeader(lines, "sequence");
  lines << KeyLine("sequence", BoolText(s.sequence)) << KeyLine("sequence_speed", QString::number(s.sequenceSpeed))
        << KeyLine("sequence_angle", TripleText(s.sequenceAngle)) << QString();

  AddSectionHeader(lines, "windows");
  lines << KeyLine("window_col", ColorText(s.windowColor)) << KeyLine("window_mesh", BoolText(s.windowMesh))
        << KeyLine("window_light", BoolText(s.windowLight)) << KeyLine("window_camera", BoolText(s.windowCamera))
        << KeyLine("window_player", BoolText(s.windowPlayer));
  return lines;
}

QStringList BuildHtml(const QString& iniName, int width, int height, const ViewerSettings& viewer) {
  const QString w = QString::number(width);
  const QString h = QString::number(height);
  const QString ini = AttributeText(iniName);
  const QString objectTag = QStringLiteral("<OBJECT ID=\"VendrelViewer\" CLASSID=\"CLSID:") +
                            AttributeText(viewer.classId) + QStringLiteral("\" width=") + w +
                            QStringLiteral(" height=") + h + QStringLiteral(" codebase=\"") +
                            AttributeText(viewer.installerUrl) + QStringLiteral("#version=1,7,2,0\">");
  const QString embedTag = QStringLiteral("<embed name=\"VendrelViewer\" type=\"") + AttributeText(viewer.mimeType) +
                           QStringLiteral("\" src=\"meshviewer.qvd\" param=\"") + ini + QStringLiteral("\" width=") +
                           w + QStringLiteral(" height=") + h + QStringLiteral(" pluginpage=\"") +
                           AttributeText(viewer.pluginPageUrl) + QStringLiteral("\">");
  return QStringList{QStringLiteral("<html>"),
                     QStringLiteral("<head>"),
                     QStringLiteral("<title> Vendrel Viewer </title>"),
                     QStringLiteral("</head>"),
                     QString(),
                     QStringLiteral("<body bgcolor=\"#ffffff\">"),
                     QString(),
                     objectTag,
                     QStringLiteral("<param name=\"SRC\" value=\"meshviewer.qvd\">"),
                     QStringLiteral("<param name=\"param\" value=\"") + ini + QStringLiteral("\">"),
                     embedTag,
                     QStringLiteral("</OBJECT>"),
                     QString(),
                     QStringLiteral("</body>"),
                     QStringLiteral("</html>")};
}

bool WriteLines(const QString& path, const QStringList& lines) {
  QString error;
  if (!ReplaceFile(path, lines.join(QLatin1Char('\n')).toLocal8Bit(), &error)) {
    ReportFailure(QStringLiteral("cannot write %1: %2").arg(path, error));
    return false;
  }
  return true;
}

bool IsSameFile(const QString& first, const QString& second) {
  // Linux file names are case-sensitive and may hold a backslash, so only the resolved paths count.
  return CanonicalPath(first) == CanonicalPath(second);
}

bool CopyPublishedFile(const QString& source, const QString& destination) {
  if (IsSameFile(source, destination)) return true;
  QFile input(source);
  if (!input.open(QIODevice::ReadOnly)) {
    ReportFailure(QStringLiteral("cannot copy %1 to %2: %3").arg(source, destination, input.errorString()));
    return false;
  }
  // Read everything before the destination is touched: should it still be the source by another route
  // (a hard link), the source's content is already safe in memory.
  const QByteArray data = input.readAll();
  if (input.error() != QFileDevice::NoError) {
    ReportFailure(QStringLiteral("cannot copy %1 to %2: %3").arg(source, destination, input.errorString()));
    return false;
  }
  input.close();
  QString error;
  if (!ReplaceFile(destination, data, &error)) {
    ReportFailure(QStringLiteral("cannot copy %1 to %2: %3").arg(source, destination, error));
    return false;
  }
  return true;
}

void Publish(const PublishSettings& settings, const ViewerSettings& viewer) {
  const QString folder = DestinationFolder(settings.destination);
  const QString source = settings.sourcePath;
  const QString iniName = ParameterFileName(source);
  const QStringList iniLines = BuildIni(settings);
  const QStringList htmlLines = BuildHtml(iniName, settings.width, settings.height, viewer);
  WritePublishedLines(folder + iniName, iniLines, settings);
  WritePublishedLines(folder + QStringLiteral("index.html"), htmlLines, settings);
  CopyPublishedFile(source, folder + FileNameOf(source));
  CopyPublishedFile(settings.applicationFolder + QStringLiteral("meshviewer.qvd"),
                    folder + QStringLiteral("meshviewer.qvd"));
  for (const PublishedAction& action : settings.actions) {
    CopyPublishedFile(action.path, folder + FileNameOf(action.path));
  }
}

QString PublishedPagePath(const QString& destination) {
  return DestinationFolder(destination) + QStringLiteral("index.html");
}
