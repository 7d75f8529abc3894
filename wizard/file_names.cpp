#include "file_names.h"

#include <string_view>

#include "support/printable.h"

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
  const QString word = arguments.at(1);
  // The exporter quotes the path it hands over; a quote inside the name is part of the name.
  const bool quoted = word.size() >= 2 && word.startsWith(QLatin1Char('"')) && word.endsWith(QLatin1Char('"'));
  return quoted ? word.mid(1, word.size() - 2) : word;
}

QStringList ArgumentsFromBytes(int argc, const char* const* argv) {
  QStringList words;
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) words << FromLocalBytes(QByteArray(argv[i]));
  return words;
}

namespace {

constexpr char16_t kEscapedByteBase = 0xDC00;  // a byte b that is not UTF-8 reads as U+DC00 + b (b >= 0x80)

void AppendUtf8(QByteArray& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

QString FromLocalBytes(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes.at(at));
    if (lead < 0x80) {
      text += QChar(char16_t(lead));
      ++at;
      continue;
    }
    char32_t point = 0;
    const size_t length =
        kiro::support::Utf8Sequence(std::string_view(bytes.constData(), size_t(bytes.size())), size_t(at), point);
    if (length == 0) {
      text += QChar(char16_t(kEscapedByteBase + lead));
      ++at;
    } else {
      text += QString::fromUcs4(&point, 1);
      at += qsizetype(length);
    }
  }
  return text;
}

QByteArray LocalBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text.at(i).unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
      ++i;
    } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
      bytes += static_cast<char>(unit - kEscapedByteBase);
    } else if (QChar::isSurrogate(unit)) {
      AppendUtf8(bytes, 0xFFFD);
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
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
