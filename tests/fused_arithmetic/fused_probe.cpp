// Built with contraction on (-ffp-contract=fast): the fused multiply-adds that
// the check of the real code must be able to see.
double fused_probe_scalar(double a, double b, double c) { return a * b + c; }
double fused_probe_subtract(double a, double b, double c) { return c - a * b; }

void fused_probe_vector(double* out, const double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i) out[i] += a[i] * b[i];
}
