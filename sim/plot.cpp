// Drawing the trace with gnuplot.
#include "sim/plot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "sim/atomic_file.h"
#include "sim/error.h"

extern char** environ;

namespace sim {

namespace {

constexpr const char* kGnuplot = "gnuplot";
// More points than this are thinned: the path keeps every k-th sample, the
// error keeps the largest value of every k samples, so no spike is lost.
constexpr size_t kMaxPlotPoints = 20000;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// One line per plotted point: the path (p_x p_y p_ref_x p_ref_y), the error
// (its time and value), then the height (t p_z p_ref_z).
void write_point(std::FILE* f, const TraceRow& r, const TraceRow& worst) {
  // A zero error has no place on a log scale: gnuplot skips NaN points.
  const double e = worst.error > 0 ? worst.error : NAN;
  std::fprintf(f, "%.10g %.10g %.10g %.10g %.10g %.10g %.10g %.10g %.10g\n", r.p[0], r.p[1],
               r.p_ref[0], r.p_ref[1], worst.t, e, r.t, r.p[2], r.p_ref[2]);
}

void write_data(AtomicFile* data, const std::vector<TraceRow>& rows) {
  std::FILE* f = data->stream();
  const size_t stride = (rows.size() + kMaxPlotPoints - 1) / kMaxPlotPoints;
  for (size_t i = 0; i < rows.size(); i += stride) {
    const size_t end = std::min(rows.size(), i + stride);
    size_t worst = i;
    for (size_t j = i; j < end; ++j)
      if (rows[j].error > rows[worst].error || std::isnan(rows[j].error)) worst = j;
    write_point(f, rows[i], rows[worst]);
  }
  // The last sample, so the path ends where the run ended.
  if ((rows.size() - 1) % stride != 0) write_point(f, rows.back(), rows.back());
  data->close_stream();
}

}  // namespace

std::string gnuplot_quote(const std::string& text) {
  // Single-quoted gnuplot strings have one escape: '' for '.
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') q += "''";
    else q += c;
  }
  return q + "'";
}

std::string plot_script(const std::string& data, const std::string& output) {
  const std::string d = gnuplot_quote(data);
  // The path in the x-y plane on the left, square; on the right the height z,
  // which the x-y view cannot show, over the error on a log scale.
  return "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
         "  set terminal pngcairo size 1500,760 noenhanced font 'sans,11'\n"
         "} else {\n"
         "  set terminal png size 1500,760 noenhanced\n"
         "}\n"
         "set output " + gnuplot_quote(output) + "\n"
         "set datafile missing 'NaN'\n"
         "set multiplot title 'Varnholt arm: closed tracking loop'\n"
         "set grid\n"
         "set key top right\n"
         "set origin 0,0\n"
         "set size ratio -1 0.46,0.95\n"
         "set title 'End-point path in the x-y plane'\n"
         "set xlabel 'x'\n"
         "set ylabel 'y'\n"
         "plot " + d + " using 3:4 with lines lw 3 lc rgb '#9ecae1' title 'reference p_ref', \\\n"
         "     " + d + " using 1:2 with lines lw 1 lc rgb '#d62728' title 'end point p'\n"
         "set autoscale xfix\n"
         "set origin 0.47,0.47\n"
         "set size noratio 0.53,0.48\n"
         "set title 'End-point height z'\n"
         "set xlabel 't [s]'\n"
         "set ylabel 'z'\n"
         "set offsets 0, 0, graph 0.35, graph 0.05\n"  // room above the curves for the key
         "plot " + d + " using 7:9 with lines lw 3 lc rgb '#9ecae1' title 'reference p_ref', \\\n"
         "     " + d + " using 7:8 with lines lw 1 lc rgb '#d62728' title 'end point p'\n"
         "set origin 0.47,0\n"
         "set size 0.53,0.47\n"
         "set title 'Tracking error |p_ref - p|'\n"
         "set ylabel 'error'\n"
         "set offsets 0, 0, 0, 0\n"
         "set logscale y\n"
         "set format y '%.0e'\n"
         "plot " + d + " using 5:6 with lines lw 1 lc rgb '#1f77b4' title 'tracking error'\n"
         "unset multiplot\n"
         "set output\n";
}

PlotOutcome write_plot(const std::string& png_path, const std::vector<TraceRow>& rows) {
  if (rows.size() < 2) return PlotOutcome::kTooFewSamples;
  std::filesystem::path dir = std::filesystem::path(png_path).parent_path();
  if (dir.empty()) dir = ".";

  AtomicFile png(png_path);
  png.close_stream();
  AtomicFile data((dir / "plot-data.txt").string());  // never committed: removed at the end
  write_data(&data, rows);
  const std::string script =
      plot_script(std::filesystem::path(data.temp_path()).filename().string(),
                  std::filesystem::path(png.temp_path()).filename().string());

  int script_pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, script_pair) != 0)
    throw Error(Error::kIo, std::string("cannot start gnuplot: ") + std::strerror(errno));
  Fd script_ours(script_pair[0]), script_theirs(script_pair[1]);
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw Error(Error::kIo, std::string("cannot start gnuplot: ") + std::strerror(errno));
  Fd err_ours(err_pipe[0]), err_theirs(err_pipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, script_theirs.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_theirs.get(), STDERR_FILENO);
  const std::string dir_text = dir.string();
  posix_spawn_file_actions_addchdir_np(&actions, dir_text.c_str());
  char arg0[] = "gnuplot";
  char* argv[] = {arg0, nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, kGnuplot, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  script_theirs.reset();
  err_theirs.reset();
  if (rc == ENOENT) return PlotOutcome::kNoGnuplot;
  if (rc != 0) throw Error(Error::kIo, std::string("cannot start gnuplot: ") + std::strerror(rc));

  // The script is small enough for the socket's buffer; MSG_NOSIGNAL keeps a
  // gnuplot that died early from killing us with SIGPIPE.
  size_t sent = 0;
  while (sent < script.size()) {
    const ssize_t n = ::send(script_ours.get(), script.data() + sent, script.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  script_ours.reset();
  std::string messages;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(err_ours.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (messages.size() < 16384) messages.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || sent < script.size()) {
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == ' ')) messages.pop_back();
    throw Error(Error::kIo, "gnuplot could not draw the plot" +
                                (messages.empty() ? std::string() : ": " + messages));
  }
  std::error_code ec;
  if (std::filesystem::file_size(png.temp_path(), ec) == 0 || ec)
    throw Error(Error::kIo, "gnuplot wrote no plot");
  png.commit();
  return PlotOutcome::kWritten;
}

}  // namespace sim
