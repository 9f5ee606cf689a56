// Pass controllers of the FM partitioner: after every pass they decide
// whether the start is done, whether the next pass uses the other move
// manager (swap) and whether it sets up CLIP.
#ifndef PARTITIONERS_MMSWITCHBOX_H
#define PARTITIONERS_MMSWITCHBOX_H

class mmSwitchBoxInterface {
 public:
  virtual ~mmSwitchBoxInterface() = default;
  virtual void passImprovedCost() = 0;
  virtual void passFailed() = 0;
  virtual void reinitialize() {
    _passCount = 0;
    _done = _swap = _clip = false;
  }

  bool isDone() const { return _done; }
  bool swapMM() const { return _swap; }
  bool clipMM() const { return _clip; }
  unsigned getPassCount() const { return _passCount; }

 protected:
  unsigned _passCount = 0;
  bool _done = false;
  bool _swap = false;
  bool _clip = false;
};

// Every pass on one manager without CLIP until the first failing pass.
class mmSwitchBoxNoSwaps : public mmSwitchBoxInterface {
 public:
  void passImprovedCost() override { ++_passCount; }
  void passFailed() override {
    ++_passCount;
    _done = true;
  }
};

// First to the CLIP manager with CLIP; on its first failure back to LIFO;
// the next failure ends the start.
class mmSwitchBoxSwapOnce : public mmSwitchBoxInterface {
 public:
  void reinitialize() override {
    _passCount = 0;
    _done = false;
    _swap = true;
    _clip = true;
  }
  void passImprovedCost() override {
    ++_passCount;
    _swap = false;
  }
  void passFailed() override {
    ++_passCount;
    if (_clip) {
      _swap = true;
      _clip = false;
    } else {
      _done = true;
    }
  }
};

// A first LIFO pass, then CLIP passes while they improve, then LIFO passes.
class mmSwitchBoxConservative : public mmSwitchBoxInterface {
 public:
  void reinitialize() override {
    mmSwitchBoxInterface::reinitialize();
    _firstPassFailed = false;
  }
  void passImprovedCost() override {
    if (_passCount == 0) {
      _clip = true;
      _firstPassFailed = false;
      _swap = true;
    } else {
      _swap = false;
    }
    ++_passCount;
  }
  void passFailed() override {
    if (_passCount == 0) {
      _firstPassFailed = true;
      _swap = true;
      _clip = true;
      _passCount = 1;
    } else if ((_passCount == 1 && _firstPassFailed) || !_clip) {
      _done = true;
      ++_passCount;
    } else {
      _swap = true;
      _clip = false;
      ++_passCount;
    }
  }

 private:
  bool _firstPassFailed = false;
};

#endif
