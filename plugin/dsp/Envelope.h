// One-pole time-constant coefficients for level envelopes: EnvelopeDetector holds
// one time constant, AttRelEnvelope pairs an attack with a release detector. The
// owner runs the attack/release step itself on its own state (run() is that step).
#pragma once

namespace envelope {

class EnvelopeDetector {
 public:
  EnvelopeDetector(double ms = 1.0, double sampleRate = 44100.0, double shape = 0.0);
  virtual ~EnvelopeDetector() = default;

  virtual void setTc(double ms);
  virtual double getTc() const;
  virtual void setSampleRate(double sampleRate);
  virtual double getSampleRate() const;
  virtual void setShape(double shape);
  virtual double getShape() const;
  // Derives the coefficient from the time constant, the rate and the shape.
  virtual void setCoef();

  double getCoef() const noexcept { return coefficient_; }

 protected:
  double sampleRate_;
  double timeConstantMs_;
  double shape_;  // 0: exponential coefficient
  double coefficient_ = 0.0;
};

class AttRelEnvelope {
 public:
  AttRelEnvelope(double attackMs = 10.0, double releaseMs = 100.0, double sampleRate = 44100.0);
  virtual ~AttRelEnvelope() = default;

  virtual void setAttack(double ms);
  virtual double getAttack() const;
  virtual void setRelease(double ms);
  virtual double getRelease() const;
  virtual void setSampleRate(double sampleRate);
  virtual double getSampleRate() const;

  double getAttackCoef() const noexcept { return attack_.getCoef(); }
  double getReleaseCoef() const noexcept { return release_.getCoef(); }

  // The attack/release step: rising inputs (strictly above the state) use the
  // attack coefficient, everything else the release coefficient.
  void run(double input, double& state) const noexcept {
    const double coefficient = input > state ? attack_.getCoef() : release_.getCoef();
    state = input + (state - input) * coefficient;
  }

 protected:
  EnvelopeDetector attack_;
  EnvelopeDetector release_;
};

}  // namespace envelope
