#pragma once

// What each of the package's programs sets up first, before any thread
// starts.

namespace lumora {

// - A write past the file-size limit fails with EFBIG, which the writer
//   reports and cleans up after, instead of ending the process (SIGXFSZ).
// - Every thread allocates from one malloc arena. Pictures are decoded on
//   worker threads and freed on others; with an arena for each thread, the
//   memory a worker's picture had stays with that worker's arena, and a job
//   preparing pictures ahead held 1.38x the memory of one preparing them in
//   turn (1.19x with one arena, and no slower).
void setUpProcess();

}  // namespace lumora
