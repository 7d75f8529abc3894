// The publish wizard as kirohost meets it: whether the folder the registry names holds it, and what became of
// each request of the exporter to start it (started and waited for, refused by the exporter's box, or left
// unstarted because the run does not start programs).
#pragma once

#include <ostream>
#include <string>

namespace kirohost {

// The exporter's box when the shell cannot start the wizard, and its offer to start it.
constexpr const char *kCannotStartWizard = "Can't execute Kiro publish wizard";
constexpr const char *kWizardOffer = "Would you like to run the Kiro publish wizard ?";

// Whether the installation folder the registry names ("InstallPath" under the plug-in's key) holds the wizard,
// as the shell finds kirowizard.exe there: a user who installed it knows.
bool WizardInstalled();

// Tells on out how the exporter's requests for the wizard went. With startsAllowed (--wizard), each wizard
// started is waited for: one that exits with status 0, or that is ended by SIGTERM or SIGINT (kill, or Ctrl-C in
// the terminal, the ways to end a wizard nobody sees), is closed; one that exits with an error or dies by another
// signal failed, told on err with its last lines from wizardLog; a request the exporter answered with its box
// "Can't execute Kiro publish wizard" is a wizard that could not be started. Without startsAllowed, a request is
// told as one that kirohost does not carry out.
struct WizardReport {
    bool requested = false;  // the exporter was told Yes to its offer, or asked the shell for the wizard
    bool closed = false;     // a wizard started and was closed (or ended by SIGTERM or SIGINT)
    bool failed = false;     // a wizard failed, or could not be started
};
WizardReport ReportWizardRequests(bool startsAllowed, const std::string &wizardLog, std::ostream &out,
                                  std::ostream &err);

}  // namespace kirohost
