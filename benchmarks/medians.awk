# Lines "A B" of two times in microseconds, A the one measured, B what it is measured against;
# prints "ratio_median=R <b>_s=B <a>_s=A", the medians of A / B, of B and of A.
# Usage: awk -v a=NAME -v b=NAME -f medians.awk
{ ratio[NR] = $1 / $2; ta[NR] = $1; tb[NR] = $2 }
function median(v, n,   i, j, t) {
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
  return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
END { printf "ratio_median=%.3f %s_s=%.3f %s_s=%.3f\n", median(ratio, NR), b, median(tb, NR) / 1e6, a, median(ta, NR) / 1e6 }
