// The export run's sampling clock: read from the host when the outermost run starts, kept in the export
// context until it ends.
#include "state/sampling_clock.h"

#include <maxapi.h>

#include "state/exporter_utility.h"

SamplingClock HostSamplingClock() {
    SamplingClock clock{0, 0, GetTicksPerFrame()};
    if (Interface *ip = theExporterUtility.GetHostInterface()) {
        const Interval range = ip->GetAnimRange();
        clock.start = range.Start();
        clock.end = range.End();
    }
    return clock;
}

SamplingClockRun::SamplingClockRun() : outermost(theExporterUtility.context.runClockHeld == 0) {
    if (!outermost) return;
    ExportContext &context = theExporterUtility.context;
    context.runClock = HostSamplingClock();
    context.runClockHeld = 1;
}

SamplingClockRun::~SamplingClockRun() {
    if (outermost) theExporterUtility.context.runClockHeld = 0;
}

SamplingClock RunSamplingClock() {
    const ExportContext &context = theExporterUtility.context;
    return context.runClockHeld ? context.runClock : HostSamplingClock();
}
