// Publishing one exported file as a web folder: the viewer's parameter file, index.html and the copies, and
// beside them play.html, the page that plays the file in a current browser, with its scripts.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

struct Triple {
  int x = 0, y = 0, z = 0;
};

struct PublishedAction {
  QString path;       // full path of the .act file
  QString shownName;  // the text of its item in the action list
};

// Everything the published folder depends on, read from the wizard's controls at "&Finish".
struct PublishSettings {
  QString destination;        // the destination field as typed (a "/" is appended when missing)
  QString applicationFolder;  // where meshviewer.qvd and the page's files lie, ending in "/"
  QString sourcePath;         // the page-1 file name field
  int width = 0, height = 0;
  bool fullScreen = false;
  int frameRate = 0;
  bool loader = false;
  QColor loaderColor;
  QColor viewportColor;
  bool zBuffer = false, superSample = false;
  int renderMode = 0, shadeMode = 0, cullMode = 0;
  Triple meshAngle, pivot;
  QList<PublishedAction> actions;
  Triple cameraPosition, cameraTarget;
  int fieldOfView = 0;
  bool orbit = false, zoom = false, pan = false;
  Triple lightPosition;
  QColor lightColor;
  int nearAttenuation = 0, farAttenuation = 0;
  int intensityTenths = 0;
  bool sequence = false;
  int sequenceSpeed = 0;
  Triple sequenceAngle;
  QColor windowColor;
  bool windowMesh = false, windowLight = false, windowCamera = false, windowPlayer = false;
};

// The outside viewer the page embeds; the built-in values come from the build settings.
struct ViewerSettings {
  QString classId;       // GUID in capitals with hyphens, no braces
  QString installerUrl;  // ends in dls/AutoInstall.exe
  QString mimeType;      // of the viewer's script documents
  QString pluginPageUrl;
};

ViewerSettings BuiltInViewerSettings();  // the values the wizard was built with

QString BoolText(bool flag);                            // "1" or "0"
QString ColorText(const QColor& color);                 // "r,g,b" in decimal
QString TripleText(const Triple& triple);               // "x,y,z" in decimal
QString IntensityText(int tenths);                      // tenths / 10 with at most six significant digits
QString DestinationFolder(const QString& destination);  // with a trailing "/"

QStringList BuildIni(const PublishSettings& settings);  // the lines of the parameter file
QStringList BuildHtml(const QString& iniName, int width, int height, const ViewerSettings& viewer);  // index.html
// What publishing found wrong, one line per problem in the words shown to the user.
struct PublishOutcome {
  bool written = false;  // false: a check failed before anything was written
  QStringList problems;  // empty: everything was published
};

// Replace what lies at the path itself (a file, or a symbolic link, which is never followed) and only
// once the new content is complete; problem (optional) receives the line to show when they fail.
bool WriteLines(const QString& path, const QStringList& lines, QString* problem = nullptr);
bool CopyPublishedFile(const QString& source, const QString& destination,
                       QString* problem = nullptr);             // true when copied or the same file; regular files only
bool IsSameFile(const QString& first, const QString& second);   // same entry once the folders are resolved
QStringList CheckPublishable(const PublishSettings& settings);  // what stops publishing before any write
PublishOutcome Publish(const PublishSettings& settings, const ViewerSettings& viewer);  // checks, writes, copies
QString PublishProblemsText(const PublishOutcome& outcome);  // the one message that reports them
QString PublishedPagePath(const QString& destination);       // the play.html that "View html" opens
