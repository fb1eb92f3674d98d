// Time constant to one-pole coefficient.
#include "plugin/dsp/Envelope.h"

#include <algorithm>
#include <cmath>

namespace envelope {

EnvelopeDetector::EnvelopeDetector(double ms, double sampleRate, double shape)
    : sampleRate_(sampleRate), timeConstantMs_(ms), shape_(shape) {
  // Not virtual dispatch here (the object is still an EnvelopeDetector), which is
  // what construction wants.
  EnvelopeDetector::setCoef();
}

void EnvelopeDetector::setTc(double ms) {
  timeConstantMs_ = ms;
  setCoef();
}
double EnvelopeDetector::getTc() const { return timeConstantMs_; }

void EnvelopeDetector::setSampleRate(double sampleRate) {
  sampleRate_ = sampleRate;
  setCoef();
}
double EnvelopeDetector::getSampleRate() const { return sampleRate_; }

void EnvelopeDetector::setShape(double shape) {
  shape_ = shape;
  setCoef();
}
double EnvelopeDetector::getShape() const { return shape_; }

void EnvelopeDetector::setCoef() {
  // Time constant in thousandths of a sample (ms x Hz).
  const double scaledSamples = timeConstantMs_ * sampleRate_;
  if (shape_ == 0.0) {
    // exp(-1 / samples); a time constant of 0 gives exp(-inf) = 0.
    coefficient_ = std::exp(-1000.0 / scaledSamples);
    return;
  }
  const double samples = std::max(scaledSamples / 1000.0, 1.0);
  const double base = 1.0 / samples;
  if (shape_ == 1.0)
    coefficient_ = base;
  else if (shape_ < 1.0)
    coefficient_ = (1.0 - shape_) / shape_ * base;
  else
    coefficient_ = shape_ * base;
}

AttRelEnvelope::AttRelEnvelope(double attackMs, double releaseMs, double sampleRate)
    : attack_(attackMs, sampleRate, 0.0), release_(releaseMs, sampleRate, 0.0) {}

void AttRelEnvelope::setAttack(double ms) { attack_.setTc(ms); }
double AttRelEnvelope::getAttack() const { return attack_.getTc(); }
void AttRelEnvelope::setRelease(double ms) { release_.setTc(ms); }
double AttRelEnvelope::getRelease() const { return release_.getTc(); }

void AttRelEnvelope::setSampleRate(double sampleRate) {
  attack_.setSampleRate(sampleRate);
  release_.setSampleRate(sampleRate);
}
double AttRelEnvelope::getSampleRate() const { return attack_.getSampleRate(); }

}  // namespace envelope
