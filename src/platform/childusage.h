#pragma once
// What the programs this one started and waited for used, as the system
// counts it for them all together.
namespace childusage {

// The largest peak resident memory of any of them so far, in MB; negative
// where the system does not tell.
double peakResidentMb();

}  // namespace childusage
