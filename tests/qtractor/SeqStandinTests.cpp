// Guards the sequencer stand-in's contract with the Qtractor tests: what it records and how, its
// queue, its clients and ports, and the events it feeds in.
#include <alsa/asoundlib.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Files of this process alone: CTest runs the cases as processes side by side.
const std::string logPath = "seq_standin_tests." + std::to_string(getpid()) + ".log";
const std::string inputPath = "seq_standin_tests." + std::to_string(getpid()) + ".input";

// The stand-in reads its file names once, on first use: set them before any test runs.
const bool namesSet = [] {
    std::ofstream(logPath, std::ios::trunc).flush();
    std::ofstream(inputPath, std::ios::trunc).flush();
    setenv("QMC_SEQ_LOG", logPath.c_str(), 1);
    setenv("QMC_SEQ_INPUT", inputPath.c_str(), 1);
    return true;
}();

// Static objects of one source file are destroyed in reverse order of construction, so both path
// strings, built earlier, are still alive when this destructor uses them.
struct RemovedAtExit {
    ~RemovedAtExit()
    {
        std::remove(logPath.c_str());
        std::remove(inputPath.c_str());
    }
} removedAtExit;

std::vector<std::string> logLinesWith(const std::string &text)
{
    std::ifstream file(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

// What follows "port=NAME " on an event line: the part a test compares.
std::string eventPart(const std::string &line, const std::string &port)
{
    // The trailing space ends the name, so "port=Queue_Out " does not match a port called
    // Queue_Out2.
    const std::string key = "port=" + port + " ";
    const auto at = line.find(key);
    // "seq=1 ms=0 tick=0 port=Format_Out pgm ch=3 val=5" gives "pgm ch=3 val=5"; a line from
    // another port gives an empty string.
    return at == std::string::npos ? std::string() : line.substr(at + key.size());
}

// Owns one open client with one port for the length of a test. Failures are EXPECTs, since the
// ASSERT macros return from the function and cannot be used in a constructor.
struct Sequencer {
    snd_seq_t *seq = nullptr;
    int port = -1;
    explicit Sequencer(const char *portName, int streams = SND_SEQ_OPEN_OUTPUT)
    {
        EXPECT_EQ(snd_seq_open(&seq, "hw", streams, 0), 0);
        snd_seq_set_client_name(seq, "Standin Test");
        port = snd_seq_create_simple_port(seq, portName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_WRITE,
                                          SND_SEQ_PORT_TYPE_APPLICATION);
    }
    // Closing also joins the reader thread if one was started, so this client logs no further
    // input lines afterwards.
    ~Sequencer() { snd_seq_close(seq); }
    // Gives a cleared event ready for a test to fill in. The source port is what the log shows as
    // port=NAME.
    snd_seq_event_t event() const
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, port);
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        return ev;
    }
};

TEST(SeqStandin, RecordsEachKindOfEventInTheDocumentedFormat)
{
    Sequencer s("Format Out");
    ASSERT_EQ(s.port, 0);
    unsigned char sysex[] = {0xf0, 0x7e, 0x10, 0xf7};
    // Lambdas without captures convert to plain function pointers. The second argument is used by
    // the sysex case alone. Channels are 0-15 in the event and 1-16 in the log, so 15 is expected
    // as ch=16.
    struct Case {
        void (*set)(snd_seq_event_t *, unsigned char *);
        const char *expected;
    } cases[] = {
        {[](snd_seq_event_t *e, unsigned char *) { snd_seq_ev_set_controller(e, 0, 7, 100); }, "cc ch=1 num=7 val=100"},
        {[](snd_seq_event_t *e, unsigned char *) { snd_seq_ev_set_controller(e, 15, 127, 0); }, "cc ch=16 num=127 val=0"},
        {[](snd_seq_event_t *e, unsigned char *) { snd_seq_ev_set_pgmchange(e, 2, 5); }, "pgm ch=3 val=5"},
        {[](snd_seq_event_t *e, unsigned char *) { snd_seq_ev_set_noteon(e, 9, 36, 90); }, "noteon ch=10 note=36 vel=90"},
        {[](snd_seq_event_t *e, unsigned char *) { snd_seq_ev_set_noteoff(e, 9, 36, 0); }, "noteoff ch=10 note=36 vel=0"},
        {[](snd_seq_event_t *e, unsigned char *) { snd_seq_ev_set_pitchbend(e, 0, -8192); }, "pitchbend ch=1 val=-8192"},
        {[](snd_seq_event_t *e, unsigned char *) { snd_seq_ev_set_chanpress(e, 1, 64); }, "chanpress ch=2 val=64"},
        {[](snd_seq_event_t *e, unsigned char *d) { snd_seq_ev_set_sysex(e, 4, d); }, "sysex bytes=f07e10f7"},
        {[](snd_seq_event_t *e, unsigned char *) { e->type = SND_SEQ_EVENT_CLOCK; }, "other code=36"},
    };
    for (const Case &c : cases) {
        // Starts from a fresh event each time, because a case sets just its own fields: the clock
        // case sets nothing but the type.
        snd_seq_event_t ev = s.event();
        c.set(&ev, sysex);
        snd_seq_event_output(s.seq, &ev);
    }
    const auto lines = logLinesWith("port=Format_Out ");
    // Must stop the test on a mismatch, since the loop below uses the line's index to read cases.
    ASSERT_EQ(lines.size(), std::size(cases));
    // Numbering starts at 1, so 0 lies below the first event. The check asks for rising numbers,
    // not consecutive ones, as the counter is shared by the clients of the process.
    unsigned long previous = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(eventPart(lines[i], "Format_Out"), cases[i].expected) << lines[i];
        unsigned long sequence = 0, ms = 0, tick = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "seq=%lu ms=%lu tick=%lu ", &sequence, &ms, &tick), 3) << lines[i];
        EXPECT_GT(sequence, previous) << "events are numbered in the order they were sent";
        previous = sequence;
    }
    EXPECT_EQ(logLinesWith("# port client=" + std::to_string(snd_seq_client_id(s.seq)) + " id=0 name=Format_Out").size(), 1u);
}

TEST(SeqStandin, QueueTicksStartStopAndMoveWhereTheyAreSet)
{
    Sequencer s("Queue Out");
    const int queue = snd_seq_alloc_queue(s.seq);
    ASSERT_EQ(queue, 0);
    EXPECT_LT(snd_seq_alloc_queue(s.seq), 0) << "one queue per client";
    snd_seq_queue_status_t *status;
    // The record lives on this test's stack frame, so the pointer captured by the lambda stays
    // good until the test returns.
    snd_seq_queue_status_alloca(&status);
    // Takes a new snapshot at each call; the status record itself does not advance with the queue.
    auto tick = [&] {
        EXPECT_EQ(snd_seq_get_queue_status(s.seq, queue, status), 0);
        return snd_seq_queue_status_get_tick_time(status);
    };
    EXPECT_EQ(tick(), 0u) << "a new queue stands at 0";
    snd_seq_control_queue(s.seq, queue, SND_SEQ_EVENT_SETPOS_TICK, 480, nullptr);
    EXPECT_EQ(tick(), 480u);
    EXPECT_EQ(tick(), 480u) << "a stopped queue stays put";
    snd_seq_control_queue(s.seq, queue, SND_SEQ_EVENT_START, 0, nullptr);
    const auto started = tick();
    EXPECT_LT(started, 480u) << "start rewinds to 0";
    // Equal values are allowed: a tick lasts about 5.2 ms, and two reads can fall within the same
    // one.
    EXPECT_GE(tick(), started) << "a running queue never goes back";
    snd_seq_control_queue(s.seq, queue, SND_SEQ_EVENT_STOP, 0, nullptr);
    const auto stopped = tick();
    EXPECT_EQ(tick(), stopped);
    EXPECT_LT(snd_seq_get_queue_status(s.seq, 1, status), 0) << "no queue 1";

    // Scheduled events carry the tick they were scheduled for; direct ones the queue's tick.
    snd_seq_event_t ev = s.event();
    snd_seq_ev_set_controller(&ev, 0, 1, 2);
    // Replaces the direct marking from event() with queue 0 and the absolute tick 1920. The event
    // is logged when it is handed over, so the test does not wait for that tick.
    snd_seq_ev_schedule_tick(&ev, queue, 0, 1920);
    snd_seq_event_output(s.seq, &ev);
    ev = s.event();
    snd_seq_ev_set_controller(&ev, 0, 1, 3);
    snd_seq_event_output_direct(s.seq, &ev);
    const auto lines = logLinesWith("port=Queue_Out ");
    ASSERT_EQ(lines.size(), 2u);
    // The spaces on both sides make the number exact: tick=19200 would not match.
    EXPECT_NE(lines[0].find(" tick=1920 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" tick=" + std::to_string(stopped) + " "), std::string::npos) << lines[1];
    EXPECT_EQ(logLinesWith("# queue start").size(), 1u);
}

TEST(SeqStandin, ListsTheSystemClientAndTheCallersOwnPorts)
{
    Sequencer s("Listed Out");
    snd_seq_create_simple_port(s.seq, "Listed Second", SND_SEQ_PORT_CAP_READ, SND_SEQ_PORT_TYPE_APPLICATION);
    snd_seq_client_info_t *client;
    snd_seq_client_info_alloca(&client);
    // The query returns the next client above the one in the record, so -1 makes the walk begin at
    // client 0.
    snd_seq_client_info_set_client(client, -1);
    std::vector<int> clients;
    while (snd_seq_query_next_client(s.seq, client) == 0) clients.push_back(snd_seq_client_info_get_client(client));
    EXPECT_EQ(clients, (std::vector<int>{0, snd_seq_client_id(s.seq)}));

    snd_seq_port_info_t *port;
    snd_seq_port_info_alloca(&port);
    snd_seq_port_info_set_client(port, snd_seq_client_id(s.seq));
    // The port number is kept in an unsigned char, so -1 becomes 255, which the query takes as
    // "before the first port".
    snd_seq_port_info_set_port(port, -1);
    std::vector<std::string> names;
    while (snd_seq_query_next_port(s.seq, port) == 0) names.push_back(snd_seq_port_info_get_name(port));
    EXPECT_EQ(names, (std::vector<std::string>{"Listed_Out", "Listed_Second"}));

    EXPECT_EQ(snd_seq_get_port_info(s.seq, 63, port), -ENOENT);
    EXPECT_EQ(snd_seq_delete_simple_port(s.seq, 1), 0);
    EXPECT_EQ(snd_seq_delete_simple_port(s.seq, 1), -ENOENT);
    EXPECT_EQ(snd_seq_get_any_port_info(s.seq, 99, 0, port), -ENOENT) << "no other clients";
    EXPECT_EQ(snd_seq_close(nullptr), -EINVAL);
}

TEST(SeqStandin, FeedsInputLinesToTheNamedPortAndSkipsOthers)
{
    Sequencer s("Input Port", SND_SEQ_OPEN_DUPLEX);
    ASSERT_EQ(snd_seq_poll_descriptors_count(s.seq, POLLIN), 1);
    pollfd descriptor;
    ASSERT_EQ(snd_seq_poll_descriptors(s.seq, &descriptor, 1, POLLIN), 1);
    snd_seq_event_t *ev = nullptr;
    EXPECT_EQ(snd_seq_event_input(s.seq, &ev), -EAGAIN) << "nothing waits yet";

    // The temporary stream closes at the end of this statement, which writes the lines out. The
    // first names an unknown port and the second has channel 17, outside 1-16, so two of the four
    // become events.
    std::ofstream(inputPath, std::ios::app) << "No_Such_Port cc 1 7 64\nInput_Port cc 17 7 64\n"
                                            << "Input_Port cc 2 7 64\nInput_Port noteon 1 60 100\n";
    // Holds copies, because the next input call overwrites the event it handed out. The call
    // returns the bytes still waiting, so the last event comes with 0 and must count as success.
    std::vector<snd_seq_event_t> received;
    while (received.size() < 2) {
        // The two events may come in separate wake-ups, hence the loop; the time limit turns a
        // missing event into a failure instead of a hang.
        ASSERT_EQ(poll(&descriptor, 1, 5000), 1) << "the input arrives within 5 s";
        while (snd_seq_event_input(s.seq, &ev) >= 0) received.push_back(*ev);
    }
    EXPECT_EQ(received[0].type, SND_SEQ_EVENT_CONTROLLER);
    // Channel 2 in the input line is 1 in the event.
    EXPECT_EQ(received[0].data.control.channel, 1);
    EXPECT_EQ(received[0].data.control.param, 7u);
    EXPECT_EQ(received[0].data.control.value, 64);
    EXPECT_EQ(received[0].dest.client, snd_seq_client_id(s.seq));
    EXPECT_EQ(received[0].dest.port, s.port);
    EXPECT_EQ(received[1].type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(received[1].data.note.note, 60);
    // Needs no wait: one reader takes the lines in file order, and both rejected lines stand
    // before the accepted ones already received.
    EXPECT_EQ(logLinesWith("# input not for client=" + std::to_string(snd_seq_client_id(s.seq)) + ": No_Such_Port").size(), 1u);
    EXPECT_EQ(logLinesWith("# input line not understood: Input_Port cc 17").size(), 1u);
    EXPECT_EQ(snd_seq_event_input_pending(s.seq, 0), 0);
}

} // namespace
