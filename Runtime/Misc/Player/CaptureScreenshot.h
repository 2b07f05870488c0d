#pragma once
// Screenshots: a script's request is stored and the frame is captured right after it has been
// rendered, before it is presented; with a super-size factor of 2 or more the cameras render
// the frame again factor x factor times with sub-pixel offsets and the tiles are interleaved into
// one larger image. Encoding to PNG and writing the file run on a writer thread. The file is RGB
// (no alpha), in the documents folder. Main thread only, except the writer.
#include <string>

// Stores a request: the path is fileName inside the documents folder (a pending request is
// replaced); superSize is clamped to 0..16.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotPending();
// The present step calls this once per frame while a screenshot is pending: reads the frame back
// (rendering it again for a super-size factor), hands the image to the writer thread and drops the
// request. A failed read-back logs "Failed to capture screen shot".
void CaptureScreenshotToFile();
// Joins the writer thread (at engine teardown, and by tests to see the file written).
void WaitForScreenshotWriter();
// Whether a screenshot requested for this full path could not be captured or stored (once its
// writer has finished).
bool DidScreenshotFail(const std::string& path);

// The pending request's full path and factor ("" and 0 without one), for tests.
std::string GetPendingScreenshotPath();
int GetPendingScreenshotSuperSize();
