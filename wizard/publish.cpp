#include "publish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "file_names.h"
#include "page_folder.h"
#include "support/printable.h"
#include "support/staged_files.h"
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

// Besides the one message the dialog shows, each failure is a line on standard error for whoever started it, its
// names by their bytes, escaped as every tool escapes them.
void ReportFailure(const QString& text) {
  std::cerr << "kirowizard: " << kiro::support::Printable(LocalBytes(text).toStdString()) << std::endl;
}

QString Tr(const char* text) {
  return QCoreApplication::translate("CKiroWizard", text);
}

// A path as a user reads it in a message: a line break in a name must not break the message, and a control
// character is written as an escape, as every tool writes it on the command line.
QString Shown(const QString& path) {
  return FromLocalBytes(
      QByteArray::fromStdString(kiro::support::Printable(LocalBytes(QDir::toNativeSeparators(path)).toStdString())));
}

QString ErrnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// The folder as the system resolves it (no "..", "." or symbolic link left), empty when it cannot be.
QString ResolvedFolder(const QString& folder) {
  char* resolved = ::realpath(LocalBytes(folder).constData(), nullptr);
  if (resolved == nullptr) return QString();
  const QString result = FromLocalBytes(QByteArray(resolved));
  std::free(resolved);
  return result;
}

// The directory entry a path names: its folder resolved, so that "..", "." and symlinked folders lead to
// one name, and its last component as it stands: a symbolic link there is an entry of its own.
QString EntryPath(const QString& path) {
  const QFileInfo info(path);
  const QString folder = ResolvedFolder(info.absolutePath());
  if (folder.isEmpty()) return QDir::cleanPath(info.absoluteFilePath());
  return folder + QLatin1Char('/') + info.fileName();
}

// A source opened for reading, or why it cannot be published. Only regular files are: a FIFO would block
// the open or the read for good and a device such as /dev/zero never ends. The open does not wait for a
// FIFO's writer, and the type is taken from the opened file itself, so nothing can be swapped in between.
class SourceFile {
 public:
  explicit SourceFile(const QString& path) {
    m_fd = ::open(LocalBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
      const int error = errno;
      m_problem = error == ENOENT ? Tr("%1 does not exist.").arg(Shown(path))
                                  : Tr("%1 cannot be read: %2.").arg(Shown(path), ErrnoText(error));
      m_error = ErrnoText(error);
      return;
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      m_problem = Tr("%1 is not a regular file: only regular files are published.").arg(Shown(path));
      m_error = QStringLiteral("not a regular file");
      Close();
      return;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
  }
  ~SourceFile() { Close(); }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  int Descriptor() const { return m_fd; }
  const QString& Problem() const { return m_problem; }  // for the user
  const QString& Error() const { return m_error; }      // for the log

 private:
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  int m_fd = -1;
  QString m_problem;
  QString m_error;
};

// A new file written beside its final path and renamed over it when complete. The rename replaces the
// entry at the path, so a symbolic link left there is replaced itself and its target is never written;
// until then the old file stays as it was, and a failed write leaves no temporary file behind.
class ReplacementFile {
 public:
  explicit ReplacementFile(const QString& path) : m_path(path) {
    const QString folder = QFileInfo(path).absolutePath();
    m_temporary = LocalBytes(folder + QStringLiteral("/.kirowizard-XXXXXX"));
    // Listed as it is made, so that a wizard ended by a signal (kill, a closed terminal) leaves no part of it
    // in the folder.
    const kiro::support::SignalsHeld hold;
    m_fd = ::mkstemp(m_temporary.data());
    if (m_fd < 0) {
      m_error = errno;
      return;
    }
    kiro::support::StagedFileMade(m_temporary.toStdString());
    // mkstemp makes the file private; a published page must be readable as any new file would be.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
  }
  ~ReplacementFile() { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }

  bool Write(const char* data, size_t size) {
    while (size > 0 && m_error == 0) {
      const ssize_t written = ::write(m_fd, data, size);
      if (written < 0) {
        if (errno != EINTR) m_error = errno;
        continue;
      }
      data += written;
      size -= size_t(written);
    }
    return m_error == 0;
  }

  bool Commit() {
    if (m_error != 0 || m_fd < 0) return false;
    if (::fsync(m_fd) != 0) m_error = errno;
    if (::close(m_fd) != 0 && m_error == 0) m_error = errno;
    m_fd = -1;
    if (m_error == 0 && ::rename(m_temporary.constData(), LocalBytes(m_path).constData()) != 0) {
      m_error = errno;
    }
    if (m_error != 0) {
      Discard();
      return false;
    }
    kiro::support::StagedFileDone(m_temporary.toStdString());
    m_temporary.clear();
    return true;
  }

  void SetError(int error) { m_error = error; }
  QString ErrorText() const { return ErrnoText(m_error); }

 private:
  void Discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty()) {
      ::unlink(m_temporary.constData());
      kiro::support::StagedFileDone(m_temporary.toStdString());
    }
    m_temporary.clear();
  }
  QString m_path;
  QByteArray m_temporary;
  int m_fd = -1;
  int m_error = 0;
};

// The folder must exist: the wizard never creates it.
QString DestinationProblem(const QString& folder) {
  // Looked at without its trailing "/", which would hide a file of that name from the test.
  const QString path = folder.size() > 1 && folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
  struct stat status {};
  if (::stat(LocalBytes(path).constData(), &status) != 0) {
    return Tr("The destination folder %1 does not exist.").arg(Shown(folder));
  }
  if (!S_ISDIR(status.st_mode)) return Tr("The destination %1 is not a folder.").arg(Shown(folder));
  return QString();
}

// Every copy goes into the one folder under its published name; two files under one name would leave the
// page referring to the wrong one (the exported file replacing the parameter file, for instance).
QStringList NameClashes(const PublishSettings& settings) {
  const QString source = settings.sourcePath;
  QStringList taken{ParameterFileName(source), QStringLiteral("index.html"), QStringLiteral("meshviewer.qvd")};
  QStringList copied{source};
  for (const PublishedAction& action : settings.actions) copied << action.path;
  QStringList clashes;
  for (qsizetype i = 0; i < copied.size(); ++i) {
    const QString name = PublishedNameOf(copied.at(i));
    if (taken.contains(name) || kiro::web::IsPageName(LocalBytes(name).toStdString())) {
      clashes << Tr("%1 cannot be published as %2: the page needs that name for another file.")
                     .arg(Shown(copied.at(i)), Shown(name));
    }
    // Actions of one name replace one another, as the user chose them; the exported file is never replaced.
    if (i == 0) taken << name;
  }
  return clashes;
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
  lines << KeyLine("filename", PublishedNameOf(s.sourcePath)) << KeyLine("rendermode", QString::number(s.renderMode))
        << KeyLine("shademode", QString::number(s.shadeMode)) << KeyLine("cullmode", QString::number(s.cullMode))
        << KeyLine("mesh_angle", TripleText(s.meshAngle)) << KeyLine("pivot_pos", TripleText(s.pivot)) << QString();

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

bool WriteLines(const QString& path, const QStringList& lines, QString* problem) {
  // The parameter file names the copied files by the bytes of their names.
  const QByteArray data = LocalBytes(lines.join(QLatin1Char('\n')));
  ReplacementFile file(path);
  if (!file.IsOpen() || !file.Write(data.constData(), size_t(data.size())) || !file.Commit()) {
    ReportFailure(QStringLiteral("cannot write %1: %2").arg(path, file.ErrorText()));
    if (problem != nullptr) *problem = Tr("%1 could not be written: %2.").arg(Shown(path), file.ErrorText());
    return false;
  }
  return true;
}

bool IsSameFile(const QString& first, const QString& second) {
  // Linux file names are case-sensitive and may hold a backslash, so only the resolved entries count.
  return EntryPath(first) == EntryPath(second);
}

bool CopyPublishedFile(const QString& source, const QString& destination, QString* problem) {
  if (IsSameFile(source, destination)) return true;
  const auto fail = [&](const QString& error, const QString& shown) {
    ReportFailure(QStringLiteral("cannot copy %1 to %2: %3").arg(source, destination, error));
    if (problem != nullptr) *problem = shown;
    return false;
  };
  SourceFile input(source);
  if (!input.IsOpen()) return fail(input.Error(), input.Problem());
  ReplacementFile output(destination);
  const auto failedCopy = [&]() {
    return fail(output.ErrorText(),
                Tr("%1 could not be copied to %2: %3.").arg(Shown(source), Shown(destination), output.ErrorText()));
  };
  if (!output.IsOpen()) return failedCopy();
  // In chunks: the size of a file never decides how much memory the copy takes.
  std::vector<char> chunk(size_t(1) << 16);
  for (;;) {
    const ssize_t got = ::read(input.Descriptor(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      output.SetError(errno);
      return failedCopy();
    }
    if (got == 0) break;
    if (!output.Write(chunk.data(), size_t(got))) return failedCopy();
  }
  if (!output.Commit()) return failedCopy();
  return true;
}

bool WriteFileScript(const QString& source, size_t index, const QString& destination, QString* problem) {
  const auto fail = [&](const QString& error, const QString& shown) {
    ReportFailure(QStringLiteral("cannot write %1 from %2: %3").arg(destination, source, error));
    if (problem != nullptr) *problem = shown;
    return false;
  };
  SourceFile input(source);
  if (!input.IsOpen()) return fail(input.Error(), input.Problem());
  ReplacementFile output(destination);
  const auto failedWrite = [&]() {
    return fail(output.ErrorText(), Tr("%1 could not be written: %2.").arg(Shown(destination), output.ErrorText()));
  };
  if (!output.IsOpen()) return failedWrite();
  const bool written = kiro::web::WriteFileScript(
      index,
      [&](char* data, size_t size, size_t& got) {
        for (;;) {
          const ssize_t read = ::read(input.Descriptor(), data, size);
          if (read < 0 && errno == EINTR) continue;
          if (read < 0) {
            output.SetError(errno);
            return false;
          }
          got = size_t(read);
          return true;
        }
      },
      [&](const char* data, size_t size) { return output.Write(data, size); });
  if (!written || !output.Commit()) return failedWrite();
  return true;
}

// One file the page carries: its name in the folder and the file it is copied from.
struct CarriedFile {
  QString name;
  QString source;
};

// The page's data script: the parameter file's name and lines, and the files the file scripts carry.
bool WriteDataScript(const QString& folder, const QString& iniName, const QStringList& iniLines,
                     const QList<CarriedFile>& carried, QString* problem) {
  std::vector<kiro::web::ListedFile> files;
  for (const CarriedFile& file : carried) {
    struct stat status {};
    const bool known = ::stat(LocalBytes(file.source).constData(), &status) == 0;
    files.push_back({LocalBytes(file.name).toStdString(), known ? uint64_t(status.st_size) : 0});
  }
  const std::string text = kiro::web::DataScript(LocalBytes(iniName).toStdString(),
                                                 LocalBytes(iniLines.join(QLatin1Char('\n'))).toStdString(), files);
  const QString path = folder + QLatin1String(kiro::web::kDataScriptName);
  ReplacementFile file(path);
  if (!file.IsOpen() || !file.Write(text.data(), text.size()) || !file.Commit()) {
    ReportFailure(QStringLiteral("cannot write %1: %2").arg(path, file.ErrorText()));
    if (problem != nullptr) *problem = Tr("%1 could not be written: %2.").arg(Shown(path), file.ErrorText());
    return false;
  }
  return true;
}

QStringList CheckPublishable(const PublishSettings& settings) {
  QStringList problems;
  const QString destination = DestinationProblem(DestinationFolder(settings.destination));
  if (!destination.isEmpty()) problems << destination;
  QStringList sources{settings.sourcePath};
  for (const PublishedAction& action : settings.actions) sources << action.path;
  for (const QString& path : sources) {
    const SourceFile file(path);
    if (!file.IsOpen() && !problems.contains(file.Problem())) problems << file.Problem();
  }
  problems << NameClashes(settings);
  return problems;
}

PublishOutcome Publish(const PublishSettings& settings, const ViewerSettings& viewer) {
  PublishOutcome outcome;
  outcome.problems = CheckPublishable(settings);
  if (!outcome.problems.isEmpty()) {
    for (const QString& problem : outcome.problems) ReportFailure(problem);
    return outcome;
  }
  outcome.written = true;
  const QString folder = DestinationFolder(settings.destination);
  const QString source = settings.sourcePath;
  const QString iniName = ParameterFileName(source);
  const QStringList iniLines = BuildIni(settings);
  const QStringList htmlLines = BuildHtml(iniName, settings.width, settings.height, viewer);
  // Every step runs whatever became of the ones before it; each failure is one line of the report.
  QString problem;
  const auto note = [&](bool done) {
    if (!done) outcome.problems << problem;
  };
  note(WriteLines(folder + iniName, iniLines, &problem));
  note(WriteLines(folder + QStringLiteral("index.html"), htmlLines, &problem));
  note(CopyPublishedFile(source, folder + PublishedNameOf(source), &problem));
  note(CopyPublishedFile(settings.applicationFolder + QStringLiteral("meshviewer.qvd"),
                         folder + QStringLiteral("meshviewer.qvd"), &problem));
  for (const PublishedAction& action : settings.actions) {
    note(CopyPublishedFile(action.path, folder + PublishedNameOf(action.path), &problem));
  }
  // The page that plays the file, with scripts that carry the files to a page opened from the disk: each name
  // once, with the bytes its copy got.
  for (const std::string& page : kiro::web::PageFileNames()) {
    const QString name = QString::fromStdString(page);
    note(CopyPublishedFile(settings.applicationFolder + name, folder + name, &problem));
  }
  QList<CarriedFile> carried{{PublishedNameOf(source), source}};
  for (const PublishedAction& action : settings.actions) {
    const QString name = PublishedNameOf(action.path);
    const auto same =
        std::find_if(carried.begin(), carried.end(), [&](const CarriedFile& f) { return f.name == name; });
    if (same != carried.end()) {
      same->source = action.path;  // as its copy: the later action of a name replaces the earlier
    } else {
      carried.append({name, action.path});
    }
  }
  for (qsizetype i = 0; i < carried.size(); ++i) {
    const QString script = QString::fromStdString(kiro::web::FileScriptName(size_t(i) + 1));
    note(WriteFileScript(carried.at(i).source, size_t(i) + 1, folder + script, &problem));
  }
  note(WriteDataScript(folder, iniName, iniLines, carried, &problem));
  return outcome;
}

QString PublishProblemsText(const PublishOutcome& outcome) {
  const QString heading = outcome.written ? Tr("Publishing did not complete:") : Tr("Nothing was published:");
  return heading + QStringLiteral("\n\n") + outcome.problems.join(QLatin1Char('\n'));
}

QString PublishedPagePath(const QString& destination) {
  return DestinationFolder(destination) + QLatin1String(kiro::web::kPageName);
}
