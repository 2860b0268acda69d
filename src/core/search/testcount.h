#pragma once
// The files a content test is run on (matchCount), counted for the tests
// that show a run tests each file once. The program never counts; each test
// then pays one relaxed load.
namespace search {

// Counting from 0 on, or off.
void countTests(bool on);
// The tests run while counting, on any thread.
int testsCounted();
// One test run: matchCount's.
void noteTest();

}  // namespace search
