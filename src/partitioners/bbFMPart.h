// Branch and bound with a push limit; when the limit cuts the search short,
// the best of several multi-start FM runs replaces its result. The answer is
// left in the problem's single used solution slot, with its cost, violation
// and imbalance records.
#ifndef PARTITIONERS_BBFMPART_H
#define PARTITIONERS_BBFMPART_H

#include "Partitioning/partProb.h"
#include "ZovCommon/verbosity.h"
#include "partitioners/bbPart.h"
#include "partitioners/multiStartPart.h"

class BBFMPart {
 public:
  class Parameters {
   public:
    Parameters() : verb("silent") {}
    Parameters(const Parameters&) = default;
    Parameters& operator=(const Parameters&) = default;
    ~Parameters() = default;

    // Copied into the two parameter sets below before use.
    Verbosity verb;
    // FM starts (solution slots of the fallback buffer).
    unsigned numFMStarts = 2;
    BBPart::Parameters bbParams;
    MultiStartPartitioner::Parameters msParams;
  };

  BBFMPart(PartitioningProblem& problem, Parameters params);
  BBFMPart(const BBFMPart&) = delete;
  BBFMPart& operator=(const BBFMPart&) = delete;
  virtual ~BBFMPart() = default;

  // True when branch and bound ran to its end, false when FM took over.
  bool bbCompleted() const { return _bbCompleted; }

 private:
  PartitioningProblem& _problem;
  Parameters _parameters;
  bool _bbCompleted = false;
};

#endif
