#include "file_names.h"

QString FileNameOf(const QString& path) {
  qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) slash = path.lastIndexOf(QLatin1Char('\\'));
  return slash < 0 ? path : path.mid(slash + 1);
}

int FileTypeOf(const QString& path, int typeOtherwise) {
  const QString ending = path.right(4).toLower();
  if (ending == QLatin1String(".msh")) return kFileTypeMesh;
  if (ending == QLatin1String(".skn")) return kFileTypeSkinnedMesh;
  if (ending == QLatin1String(".scn")) return kFileTypeScene;
  return typeOtherwise;
}

QString ActionNameOf(const QString& path) {
  return FileNameOf(path).remove(QLatin1String(".act"), Qt::CaseInsensitive);
}

QString ParameterFileName(const QString& sourcePath) {
  // The last four characters are dropped whatever they are (robot.scene gives robot.s.ini).
  QString name = FileNameOf(sourcePath);
  if (name.size() >= 4) name.chop(4);
  return WithoutControlCharacters(name + QLatin1String(".ini"));
}

QString StartFileFromArguments(const QStringList& arguments) {
  if (arguments.size() < 2) return QString();
  QString word = arguments.at(1);
  return word.remove(QLatin1Char('"'));
}

QString WithoutControlCharacters(const QString& text) {
  // A line break inside a file name would otherwise start a new key in the parameter file; Unicode line
  // and paragraph separators count too, since an editor or the viewer may break lines on them.
  QString result = text;
  for (QChar& c : result) {
    const bool breaksLine = c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    if (c.category() == QChar::Other_Control || breaksLine) c = QLatin1Char('_');
  }
  return result;
}

QString PublishedNameOf(const QString& path) {
  // The parameter file refers to a copy by this name, so the copy must be made under it too.
  return WithoutControlCharacters(FileNameOf(path));
}
