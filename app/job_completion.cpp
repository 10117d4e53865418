/*
 * Works out a job's time and tells the user; the counters are cleared last, so they keep their
 * final values while the message box is open.
 */
#include "app/job_completion.h"

#include <string>

#include "app/job_host.h"
#include "app/progress_model.h"
#include "app/request_queue.h"
#include "app/user_messages.h"
#include "platform/millisecond_clock.h"

uint32_t JobElapsedMilliseconds(uint32_t startTime, const JobControl* control) {
    // Unsigned subtraction survives one wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32.
    const uint32_t elapsed = MillisecondClock() - startTime;
    const uint32_t held = control != nullptr ? control->heldMilliseconds.load() : 0;
    // A held time at or above the elapsed time gives 0 rather than wrapping to a huge one.
    return held < elapsed ? elapsed - held : 0;
}

void CompleteJob(JobHost& host, int kind, uint32_t startTime, const JobControl* control) {
    if (host.CompletionMessageOn(kind)) {
        const uint32_t elapsed = JobElapsedMilliseconds(startTime, control);
        host.BringMainWindowToFront();
        const std::wstring text =
            kind == kActionCompress ? CompressionFinishedText(elapsed) : ExtractionFinishedText(elapsed);
        host.ShowMessage(text, kCaptionNotice, kButtonsOk);
    }
    TheProgressCounters().Clear();
}
