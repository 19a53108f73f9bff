# Deterministic batch cases in the point-and-comma CSV the batch command
# reads, for the comparisons of the Windows build with the Linux one and for
# the benchmarks:
#   awk -v cases=N [-v sample=S] [-v valid=1] -f tests/support/generate_cases.awk
# (run it under LC_ALL=C). Without a sample size: sizes 3 to 1,001 for most
# cases, every 250th spread evenly over the logarithm from 1,000 to 999,999,
# the last two 999,998 and 999,999 and the first 2 (refused: too small);
# with one, every case has it. Correlations from -0.99 to 0.99, scores from
# near the means to far beyond them; every 997th case refused (a correlation
# of 1.5). With valid=1 no case is refused (the first one's size is 3, no
# correlation of 1.5).
BEGIN {
  print "mean_x,sd_x,mean_y,sd_y,r,n,score_x,score_y"
  for (i = 1; i <= cases; ++i) {
    if (sample) n = sample
    else if (i == 1) n = valid ? 3 : 2
    else if (i == cases) n = 999999
    else if (i == cases - 1) n = 999998
    else if (i % 250 == 0) n = int(exp(log(1000) + (log(999999) - log(1000)) * i / cases))
    else n = 2 + (i * 7919) % 1000
    mx = 90 + i % 37; my = 45 + i % 23; sx = 10 + i % 7; sy = 8 + i % 5
    r = i % 997 == 0 && !valid ? 1.5 : ((i * 37) % 199 - 99) / 100
    spread = i % 11 == 0 ? 40 : i % 3 == 0 ? 12 : 4
    x = mx + ((i * 13) % 41 - 20) / 80 * spread * sx
    y = my - ((i * 17) % 43 - 21) / 84 * spread * sy
    printf "%d,%d.%d,%d,%d.%02d,%.2f,%d,%.3f,%.2f\n", mx, sx, i % 10, my, sy, i % 100, r, n, x, y
  }
}
