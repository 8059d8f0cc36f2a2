// Correctly rounded references from MPFR for the portable maths tests: each result is computed
// at the target precision with the target's exponent range and then subnormalised, so it is
// the float or double nearest the exact value (ties to even), subnormals, overflow and special
// values included (MPFR follows C's rules for them).
#pragma once

#include <mpfr.h>

#include "portable_maths/bit_patterns.h"

namespace ostrevane::portable_maths::test {

class MpfrReference {
 public:
  MpfrReference() { mpfr_inits2(53, a_, b_, r_, static_cast<mpfr_ptr>(nullptr)); }
  ~MpfrReference() { mpfr_clears(a_, b_, r_, static_cast<mpfr_ptr>(nullptr)); }
  MpfrReference(const MpfrReference&) = delete;
  MpfrReference& operator=(const MpfrReference&) = delete;

  float atanf(float x) {
    const Single range(this);
    mpfr_set_flt(a_, x, MPFR_RNDN);
    return to_float(r_, mpfr_atan(r_, a_, MPFR_RNDN));
  }

  float atan2f(float y, float x) {
    const Single range(this);
    mpfr_set_flt(a_, y, MPFR_RNDN);
    mpfr_set_flt(b_, x, MPFR_RNDN);
    return to_float(r_, mpfr_atan2(r_, a_, b_, MPFR_RNDN));
  }

  float sinf(float x) {
    const Single range(this);
    mpfr_set_flt(a_, x, MPFR_RNDN);
    return to_float(r_, mpfr_sin(r_, a_, MPFR_RNDN));
  }

  float cosf(float x) {
    const Single range(this);
    mpfr_set_flt(a_, x, MPFR_RNDN);
    return to_float(r_, mpfr_cos(r_, a_, MPFR_RNDN));
  }

  double pow(double x, double y) {
    const Range range(-1073, 1024);
    for (mpfr_ptr v : {a_, b_, r_}) mpfr_set_prec(v, 53);
    mpfr_set_d(a_, x, MPFR_RNDN);
    mpfr_set_d(b_, y, MPFR_RNDN);
    int inexact = mpfr_pow(r_, a_, b_, MPFR_RNDN);
    inexact = mpfr_check_range(r_, inexact, MPFR_RNDN);
    mpfr_subnormalize(r_, inexact, MPFR_RNDN);
    return mpfr_get_d(r_, MPFR_RNDN);
  }

  // Whether x^y is exactly a number of at most `bits` significant bits (in MPFR's own, much
  // wider, exponent range).
  bool pow_fits(double x, double y, int bits) {
    for (mpfr_ptr v : {a_, b_, r_}) mpfr_set_prec(v, 53);
    mpfr_set_d(a_, x, MPFR_RNDN);
    mpfr_set_d(b_, y, MPFR_RNDN);
    mpfr_set_prec(r_, bits);
    return mpfr_pow(r_, a_, b_, MPFR_RNDN) == 0;
  }

 private:
  // The exponent range of MPFR's numbers for the duration of one evaluation.
  class Range {
   public:
    Range(mpfr_exp_t emin, mpfr_exp_t emax) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
      mpfr_set_emin(emin);
      mpfr_set_emax(emax);
    }
    ~Range() {
      mpfr_set_emin(emin_);
      mpfr_set_emax(emax_);
    }

   private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
  };

  // Single precision: 24 bits, and the exponents of floats (subnormals down to 2^-149).
  class Single : public Range {
   public:
    explicit Single(MpfrReference* owner) : Range(-148, 128) {
      for (mpfr_ptr v : {owner->a_, owner->b_, owner->r_}) mpfr_set_prec(v, 24);
    }
  };

  static float to_float(mpfr_ptr r, int inexact) {
    inexact = mpfr_check_range(r, inexact, MPFR_RNDN);
    mpfr_subnormalize(r, inexact, MPFR_RNDN);
    return mpfr_get_flt(r, MPFR_RNDN);
  }

  mpfr_t a_, b_, r_;
};

}  // namespace ostrevane::portable_maths::test
