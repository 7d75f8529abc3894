// Names the wizard derives from paths: file names, file types, action names, the parameter file name.
#pragma once

#include <QString>
#include <QStringList>

// What kind of exported file is being published; decides which pages and rows the wizard offers.
enum WizardFileType : int {
  kFileTypeMesh = 0,         // .msh
  kFileTypeSkinnedMesh = 1,  // .skn: the only type that offers the action list
  kFileTypeScene = 2,        // .scn: skips the mesh/light and camera/sequence pages
  kFileTypeOther = 3,        // any other ending seen at start-up; published like a mesh
};

QString FileNameOf(const QString& path);                 // part after the last "/", else after the last "\"
int FileTypeOf(const QString& path, int typeOtherwise);  // from the lower-cased last four characters
QString ActionNameOf(const QString& path);               // file name with every ".act" removed, any case
QString ParameterFileName(const QString& sourcePath);    // robot.msh -> robot.ini (never holds a control character)
QString StartFileFromArguments(const QStringList& arguments);  // first word after the program, quotes removed
QString WithoutControlCharacters(const QString& text);         // each control character replaced by "_"
QString PublishedNameOf(
    const QString& path);  // the name a file is copied under and referred to by: FileNameOf, sanitised
