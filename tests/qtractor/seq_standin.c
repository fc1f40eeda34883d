/* A stand-in for the ALSA sequencer, loaded into a sequencer client (Qtractor) with LD_PRELOAD
 * on machines without /dev/snd/seq. It takes the client's snd_seq_* calls in-process, keeps
 * the client's ports and one running queue, and writes every event the client sends into the
 * log named by QMC_SEQ_LOG. Lines appended to the file named by QMC_SEQ_INPUT arrive at the
 * client's ports as if a device had sent them (a regular file: it is read as it grows).
 *
 * Log lines (one per line, fields separated by one space, names without spaces):
 *   # open client=128                        the client opened the sequencer
 *   # client id=128 name=Qtractor            ... and named itself
 *   # port client=128 id=0 name=Master caps=0x63   it made a port (deleted: # port-deleted)
 *   # queue start|stop|continue|setpos tick=N     it drove its queue
 *   # close client=128                       it closed the sequencer
 *   seq=N ms=M tick=T port=NAME TYPE ch=C ... an event the client sent
 * seq counts events from 1; ms is the time since the library was loaded; tick is the queue tick
 * the event was scheduled for (the queue's current tick for direct events); ch is 1-16.
 * TYPE and its fields: cc num= val=; pgm val=; noteon note= vel=; noteoff note= vel=;
 * pitchbend val= (-8192..8191); chanpress val=; keypress note= val=; sysex bytes=HEX;
 * other code= (the event type's number); sysex and other have no ch=. Queue control is not an
 * event.
 *
 * Threads: every entry point may be called from any of the client's threads [any thread]; a
 * client's ports, queue and input ring are under its lock, the log under its own.
 *
 * Input lines: PORT TYPE CH A [B], e.g. "Master cc 1 7 64", "Master noteon 1 60 100",
 * "Master pgm 1 5". PORT is the name of one of the client's ports; CH is 1-16. Each client
 * logs the lines that name none of its ports ("# input not for client=N: ...") and lines it
 * cannot read ("# input line not understood: ...").
 *
 * The sequencer's behaviour follows alsa-lib's public documentation; the public header gives
 * the signatures and the layout of snd_seq_event_t, so the compiler checks both here. */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

enum { MAX_PORTS = 64, NAME_SIZE = 64, INPUT_RING = 256, FIRST_CLIENT_ID = 128 };
enum { SYSTEM_CLIENT = 0, SYSTEM_TIMER_PORT = 0, SYSTEM_ANNOUNCE_PORT = 1 };

/* ---- opaque records: the header declares them, we define them ---- */

struct _snd_seq_client_info { int client; char name[NAME_SIZE]; };
struct _snd_seq_port_info {
    snd_seq_addr_t addr;
    char name[NAME_SIZE];
    unsigned int capability, type;
    int timestamping, timestamp_real, timestamp_queue;
};
struct _snd_seq_port_subscribe { snd_seq_addr_t sender, dest; };
struct _snd_seq_query_subscribe { snd_seq_addr_t root, addr; int type, index; };
struct _snd_seq_queue_status { int queue; snd_seq_tick_time_t tick; int running; };
struct _snd_seq_queue_tempo { unsigned int tempo; int ppq; unsigned int skew, skew_base; };
struct _snd_seq_queue_timer { int type; snd_timer_id_t *id; };
struct _snd_seq_remove_events { unsigned int condition; int queue, channel, tag; };

struct port {
    int used;
    struct _snd_seq_port_info info;
};

/* The one queue a client gets: ticks advance with the wall clock at the set tempo and skew. */
struct queue {
    int allocated, running;
    struct _snd_seq_queue_tempo tempo;
    double tick_at_base; /* tick when base_seconds was taken */
    double base_seconds;
};

struct _snd_seq {
    int client;
    char name[NAME_SIZE];
    struct port ports[MAX_PORTS];
    struct queue queue;
    /* Input: a reader thread parses lines into the ring and wakes poll through the pipe. */
    int wake_pipe[2];
    snd_seq_event_t ring[INPUT_RING];
    unsigned int ring_read, ring_write;
    snd_seq_event_t delivered;
    pthread_t reader;
    int reader_started;
    atomic_int closing;
    pthread_mutex_t lock;
};

static pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
static FILE *log_file;
static unsigned long log_sequence;
static double load_seconds;
static atomic_int next_client = FIRST_CLIENT_ID;

static double now_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

__attribute__((constructor)) static void standin_loaded(void) { load_seconds = now_seconds(); }

enum { LINE_SIZE = 512 };

/* Writes one log line, numbered when it is an event; the file opens on first use and every line
 * is flushed, so a reader sees it even if the client is killed. */
static void write_line(int numbered, const char *text)
{
    pthread_mutex_lock(&log_lock);
    if (!log_file) {
        const char *path = getenv("QMC_SEQ_LOG");
        log_file = fopen(path && *path ? path : "/dev/null", "a");
    }
    if (log_file) {
        if (numbered) fprintf(log_file, "seq=%lu ", ++log_sequence);
        fputs(text, log_file);
        fputc('\n', log_file);
        fflush(log_file);
    }
    pthread_mutex_unlock(&log_lock);
}

/* A "#" line: what the client did, or what the stand-in made of its input. */
static void log_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void log_line(const char *format, ...)
{
    char text[LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_line(0, text);
}

/* Port names go into space-separated lines: spaces become underscores. */
static void copy_name(char *to, const char *from)
{
    snprintf(to, NAME_SIZE, "%s", from ? from : "");
    for (char *c = to; *c; ++c)
        if (*c == ' ' || *c == '\t' || *c == '\n') *c = '_';
}

static snd_seq_tick_time_t queue_tick(const struct queue *queue)
{
    if (!queue->running) return (snd_seq_tick_time_t)queue->tick_at_base;
    const struct _snd_seq_queue_tempo *tempo = &queue->tempo;
    const double speed = tempo->skew_base ? (double)tempo->skew / tempo->skew_base : 1.0;
    const double ticks_per_second = tempo->ppq * 1e6 / (tempo->tempo ? tempo->tempo : 500000);
    return (snd_seq_tick_time_t)(queue->tick_at_base
                                 + (now_seconds() - queue->base_seconds) * ticks_per_second * speed);
}

/* Freezes the current tick as the new base, so a change of tempo or skew applies from now on. */
static void rebase_queue(struct queue *queue)
{
    queue->tick_at_base = queue_tick(queue);
    queue->base_seconds = now_seconds();
}

static struct port *find_port(snd_seq_t *seq, int id)
{
    if (id < 0 || id >= MAX_PORTS || !seq->ports[id].used) return NULL;
    return &seq->ports[id];
}

static const char *port_name(snd_seq_t *seq, int id)
{
    const struct port *port = find_port(seq, id);
    return port ? port->info.name : "none";
}

/* ---- input ---- */

enum input_line { INPUT_EVENT, INPUT_OTHER_PORT, INPUT_NOT_UNDERSTOOD };

/* Every client of the process reads the input; each takes the lines naming one of its ports. */
static enum input_line parse_input_line(snd_seq_t *seq, const char *line, snd_seq_event_t *event)
{
    char name[NAME_SIZE], type[16];
    int channel = 0, a = 0, b = 0;
    const int fields = sscanf(line, "%63s %15s %d %d %d", name, type, &channel, &a, &b);
    if (fields < 4 || channel < 1 || channel > 16) return INPUT_NOT_UNDERSTOOD;
    int port = -1;
    pthread_mutex_lock(&seq->lock);
    for (int i = 0; i < MAX_PORTS; ++i)
        if (seq->ports[i].used && strcmp(seq->ports[i].info.name, name) == 0) port = i;
    pthread_mutex_unlock(&seq->lock);
    if (port < 0) return INPUT_OTHER_PORT;
    snd_seq_ev_clear(event);
    snd_seq_ev_set_direct(event);
    event->source.client = SYSTEM_CLIENT;
    event->source.port = SYSTEM_TIMER_PORT;
    event->dest.client = (unsigned char)seq->client;
    event->dest.port = (unsigned char)port;
    const unsigned char ch = (unsigned char)(channel - 1);
    if (strcmp(type, "cc") == 0 && fields == 5) snd_seq_ev_set_controller(event, ch, a, b);
    else if (strcmp(type, "pgm") == 0) snd_seq_ev_set_pgmchange(event, ch, a);
    else if (strcmp(type, "noteon") == 0 && fields == 5) snd_seq_ev_set_noteon(event, ch, a, b);
    else if (strcmp(type, "noteoff") == 0 && fields == 5) snd_seq_ev_set_noteoff(event, ch, a, b);
    else return INPUT_NOT_UNDERSTOOD;
    return INPUT_EVENT;
}

static void push_input(snd_seq_t *seq, const snd_seq_event_t *event)
{
    pthread_mutex_lock(&seq->lock);
    if (seq->ring_write - seq->ring_read < INPUT_RING) {
        seq->ring[seq->ring_write++ % INPUT_RING] = *event;
        const char wake = 1;
        if (write(seq->wake_pipe[1], &wake, 1) < 0) { /* the pipe is full: poll wakes anyway */ }
    } else {
        log_line("# input dropped: more than %d events waiting", INPUT_RING);
    }
    pthread_mutex_unlock(&seq->lock);
}

/* Reads the input file as it grows, a line at a time, until the client closes the sequencer. */
static void *read_input(void *argument)
{
    snd_seq_t *seq = argument;
    FILE *input = fopen(getenv("QMC_SEQ_INPUT"), "r");
    if (!input) {
        log_line("# input file cannot be opened: %s", strerror(errno));
        return NULL;
    }
    char line[256];
    while (!atomic_load(&seq->closing)) {
        if (!fgets(line, sizeof line, input)) {
            clearerr(input);
            usleep(10000);
            continue;
        }
        snd_seq_event_t event;
        const int length = (int)strcspn(line, "\n");
        switch (parse_input_line(seq, line, &event)) {
        case INPUT_EVENT: push_input(seq, &event); break;
        case INPUT_OTHER_PORT: log_line("# input not for client=%d: %.*s", seq->client, length, line); break;
        case INPUT_NOT_UNDERSTOOD: log_line("# input line not understood: %.*s", length, line); break;
        }
    }
    fclose(input);
    return NULL;
}

/* ---- open, close, client ---- */

EXPORT int snd_seq_open(snd_seq_t **handle, const char *name, int streams, int mode)
{
    (void)name; (void)mode;
    snd_seq_t *seq = calloc(1, sizeof *seq);
    if (!seq || pipe2(seq->wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        free(seq);
        return -ENOMEM;
    }
    pthread_mutex_init(&seq->lock, NULL);
    seq->client = atomic_fetch_add(&next_client, 1);
    seq->queue.tempo = (struct _snd_seq_queue_tempo){500000, 96, 0x10000, 0x10000};
    const char *input = getenv("QMC_SEQ_INPUT");
    if ((streams & SND_SEQ_OPEN_INPUT) && input && *input)
        seq->reader_started = pthread_create(&seq->reader, NULL, read_input, seq) == 0;
    *handle = seq;
    log_line("# open client=%d", seq->client);
    return 0;
}

EXPORT int snd_seq_close(snd_seq_t *seq)
{
    if (!seq) return -EINVAL;
    atomic_store(&seq->closing, 1);
    if (seq->reader_started) pthread_join(seq->reader, NULL);
    log_line("# close client=%d", seq->client);
    close(seq->wake_pipe[0]);
    close(seq->wake_pipe[1]);
    pthread_mutex_destroy(&seq->lock);
    free(seq);
    return 0;
}

EXPORT int snd_seq_client_id(snd_seq_t *seq) { return seq->client; }

EXPORT int snd_seq_set_client_name(snd_seq_t *seq, const char *name)
{
    copy_name(seq->name, name);
    log_line("# client id=%d name=%s", seq->client, seq->name);
    return 0;
}

EXPORT size_t snd_seq_client_info_sizeof(void) { return sizeof(snd_seq_client_info_t); }
EXPORT int snd_seq_client_info_get_client(const snd_seq_client_info_t *info) { return info->client; }
EXPORT const char *snd_seq_client_info_get_name(snd_seq_client_info_t *info) { return info->name; }
EXPORT void snd_seq_client_info_set_client(snd_seq_client_info_t *info, int client) { info->client = client; }

/* The clients there are: the system client and the caller itself. */
static int describe_client(snd_seq_t *seq, int client, snd_seq_client_info_t *info)
{
    if (client == SYSTEM_CLIENT) copy_name(info->name, "System");
    else if (client == seq->client) copy_name(info->name, seq->name);
    else return -ENOENT;
    info->client = client;
    return 0;
}

EXPORT int snd_seq_get_any_client_info(snd_seq_t *seq, int client, snd_seq_client_info_t *info)
{
    return describe_client(seq, client, info);
}

EXPORT int snd_seq_query_next_client(snd_seq_t *seq, snd_seq_client_info_t *info)
{
    if (info->client < SYSTEM_CLIENT) return describe_client(seq, SYSTEM_CLIENT, info);
    if (info->client < seq->client) return describe_client(seq, seq->client, info);
    return -ENOENT;
}

/* ---- ports ---- */

EXPORT size_t snd_seq_port_info_sizeof(void) { return sizeof(snd_seq_port_info_t); }
EXPORT unsigned int snd_seq_port_info_get_capability(const snd_seq_port_info_t *info) { return info->capability; }
EXPORT const char *snd_seq_port_info_get_name(const snd_seq_port_info_t *info) { return info->name; }
EXPORT int snd_seq_port_info_get_port(const snd_seq_port_info_t *info) { return info->addr.port; }
EXPORT void snd_seq_port_info_set_client(snd_seq_port_info_t *info, int client) { info->addr.client = (unsigned char)client; }
EXPORT void snd_seq_port_info_set_port(snd_seq_port_info_t *info, int port) { info->addr.port = (unsigned char)port; }
EXPORT void snd_seq_port_info_set_timestamp_queue(snd_seq_port_info_t *info, int queue) { info->timestamp_queue = queue; }
EXPORT void snd_seq_port_info_set_timestamp_real(snd_seq_port_info_t *info, int real) { info->timestamp_real = real; }
EXPORT void snd_seq_port_info_set_timestamping(snd_seq_port_info_t *info, int enable) { info->timestamping = enable; }

EXPORT int snd_seq_create_simple_port(snd_seq_t *seq, const char *name, unsigned int caps, unsigned int type)
{
    pthread_mutex_lock(&seq->lock);
    int id = 0;
    while (id < MAX_PORTS && seq->ports[id].used) ++id;
    if (id == MAX_PORTS) {
        pthread_mutex_unlock(&seq->lock);
        return -ENOMEM;
    }
    struct port *port = &seq->ports[id];
    memset(port, 0, sizeof *port);
    port->used = 1;
    port->info.addr.client = (unsigned char)seq->client;
    port->info.addr.port = (unsigned char)id;
    copy_name(port->info.name, name);
    port->info.capability = caps;
    port->info.type = type;
    pthread_mutex_unlock(&seq->lock);
    log_line("# port client=%d id=%d name=%s caps=0x%x", seq->client, id, port->info.name, caps);
    return id;
}

EXPORT int snd_seq_delete_simple_port(snd_seq_t *seq, int id)
{
    pthread_mutex_lock(&seq->lock);
    struct port *port = find_port(seq, id);
    if (port) port->used = 0;
    pthread_mutex_unlock(&seq->lock);
    if (!port) return -ENOENT;
    log_line("# port-deleted client=%d id=%d", seq->client, id);
    return 0;
}

EXPORT int snd_seq_get_port_info(snd_seq_t *seq, int id, snd_seq_port_info_t *info)
{
    pthread_mutex_lock(&seq->lock);
    const struct port *port = find_port(seq, id);
    if (port) *info = port->info;
    pthread_mutex_unlock(&seq->lock);
    return port ? 0 : -ENOENT;
}

EXPORT int snd_seq_set_port_info(snd_seq_t *seq, int id, snd_seq_port_info_t *info)
{
    pthread_mutex_lock(&seq->lock);
    struct port *port = find_port(seq, id);
    if (port) {
        port->info.timestamping = info->timestamping;
        port->info.timestamp_real = info->timestamp_real;
        port->info.timestamp_queue = info->timestamp_queue;
    }
    pthread_mutex_unlock(&seq->lock);
    return port ? 0 : -ENOENT;
}

/* The system client has its timer and announce ports; the caller has its own. */
static int describe_port(snd_seq_t *seq, int client, int id, snd_seq_port_info_t *info)
{
    if (client == SYSTEM_CLIENT && (id == SYSTEM_TIMER_PORT || id == SYSTEM_ANNOUNCE_PORT)) {
        memset(info, 0, sizeof *info);
        info->addr.client = SYSTEM_CLIENT;
        info->addr.port = (unsigned char)id;
        copy_name(info->name, id == SYSTEM_TIMER_PORT ? "Timer" : "Announce");
        info->capability = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        return 0;
    }
    if (client == seq->client) return snd_seq_get_port_info(seq, id, info);
    return -ENOENT;
}

EXPORT int snd_seq_get_any_port_info(snd_seq_t *seq, int client, int id, snd_seq_port_info_t *info)
{
    return describe_port(seq, client, id, info);
}

EXPORT int snd_seq_query_next_port(snd_seq_t *seq, snd_seq_port_info_t *info)
{
    const int client = info->addr.client;
    for (int id = info->addr.port == 0xff ? 0 : info->addr.port + 1; id < MAX_PORTS; ++id)
        if (describe_port(seq, client, id, info) == 0) return 0;
    return -ENOENT;
}

/* ---- subscriptions: accepted; events to subscribers are all logged ---- */

EXPORT size_t snd_seq_port_subscribe_sizeof(void) { return sizeof(snd_seq_port_subscribe_t); }
EXPORT void snd_seq_port_subscribe_set_sender(snd_seq_port_subscribe_t *info, const snd_seq_addr_t *addr) { info->sender = *addr; }
EXPORT void snd_seq_port_subscribe_set_dest(snd_seq_port_subscribe_t *info, const snd_seq_addr_t *addr) { info->dest = *addr; }

EXPORT int snd_seq_subscribe_port(snd_seq_t *seq, snd_seq_port_subscribe_t *sub)
{
    (void)seq;
    log_line("# subscribe %d:%d>%d:%d", sub->sender.client, sub->sender.port, sub->dest.client, sub->dest.port);
    return 0;
}

EXPORT int snd_seq_unsubscribe_port(snd_seq_t *seq, snd_seq_port_subscribe_t *sub)
{
    (void)seq; (void)sub;
    return 0;
}

EXPORT size_t snd_seq_query_subscribe_sizeof(void) { return sizeof(snd_seq_query_subscribe_t); }
EXPORT const snd_seq_addr_t *snd_seq_query_subscribe_get_addr(const snd_seq_query_subscribe_t *info) { return &info->addr; }
EXPORT int snd_seq_query_subscribe_get_index(const snd_seq_query_subscribe_t *info) { return info->index; }
EXPORT void snd_seq_query_subscribe_set_index(snd_seq_query_subscribe_t *info, int index) { info->index = index; }
EXPORT void snd_seq_query_subscribe_set_root(snd_seq_query_subscribe_t *info, const snd_seq_addr_t *addr) { info->root = *addr; }
EXPORT void snd_seq_query_subscribe_set_type(snd_seq_query_subscribe_t *info, snd_seq_query_subs_type_t type) { info->type = type; }

/* No port has subscribers that another client made. */
EXPORT int snd_seq_query_port_subscribers(snd_seq_t *seq, snd_seq_query_subscribe_t *subs)
{
    (void)seq; (void)subs;
    return -ENOENT;
}

/* ---- the queue ---- */

EXPORT int snd_seq_alloc_queue(snd_seq_t *seq)
{
    if (seq->queue.allocated) return -EBUSY;
    seq->queue.allocated = 1;
    return 0;
}

EXPORT int snd_seq_free_queue(snd_seq_t *seq, int q)
{
    if (q != 0 || !seq->queue.allocated) return -EINVAL;
    seq->queue.allocated = 0;
    return 0;
}

EXPORT int snd_seq_control_queue(snd_seq_t *seq, int q, int type, int value, snd_seq_event_t *ev)
{
    (void)ev;
    if (q != 0 || !seq->queue.allocated) return -EINVAL;
    struct queue *queue = &seq->queue;
    pthread_mutex_lock(&seq->lock);
    const char *what = NULL;
    switch (type) {
    case SND_SEQ_EVENT_START:
        queue->tick_at_base = 0;
        queue->base_seconds = now_seconds();
        queue->running = 1;
        what = "start";
        break;
    case SND_SEQ_EVENT_CONTINUE:
        if (!queue->running) queue->base_seconds = now_seconds();
        queue->running = 1;
        what = "continue";
        break;
    case SND_SEQ_EVENT_STOP:
        rebase_queue(queue);
        queue->running = 0;
        what = "stop";
        break;
    case SND_SEQ_EVENT_SETPOS_TICK:
        queue->tick_at_base = value;
        queue->base_seconds = now_seconds();
        what = "setpos";
        break;
    default:
        break;
    }
    const snd_seq_tick_time_t tick = queue_tick(queue);
    pthread_mutex_unlock(&seq->lock);
    if (what) log_line("# queue %s tick=%u", what, tick);
    return 0;
}

EXPORT size_t snd_seq_queue_status_sizeof(void) { return sizeof(snd_seq_queue_status_t); }
EXPORT snd_seq_tick_time_t snd_seq_queue_status_get_tick_time(const snd_seq_queue_status_t *info) { return info->tick; }

EXPORT int snd_seq_get_queue_status(snd_seq_t *seq, int q, snd_seq_queue_status_t *status)
{
    if (q != 0 || !seq->queue.allocated) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    status->queue = q;
    status->tick = queue_tick(&seq->queue);
    status->running = seq->queue.running;
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

EXPORT size_t snd_seq_queue_tempo_sizeof(void) { return sizeof(snd_seq_queue_tempo_t); }
EXPORT unsigned int snd_seq_queue_tempo_get_skew(const snd_seq_queue_tempo_t *info) { return info->skew; }
EXPORT unsigned int snd_seq_queue_tempo_get_skew_base(const snd_seq_queue_tempo_t *info) { return info->skew_base; }
EXPORT void snd_seq_queue_tempo_set_ppq(snd_seq_queue_tempo_t *info, int ppq) { info->ppq = ppq; }
EXPORT void snd_seq_queue_tempo_set_skew(snd_seq_queue_tempo_t *info, unsigned int skew) { info->skew = skew; }
EXPORT void snd_seq_queue_tempo_set_tempo(snd_seq_queue_tempo_t *info, unsigned int tempo) { info->tempo = tempo; }

EXPORT int snd_seq_get_queue_tempo(snd_seq_t *seq, int q, snd_seq_queue_tempo_t *tempo)
{
    if (q != 0 || !seq->queue.allocated) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    *tempo = seq->queue.tempo;
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

EXPORT int snd_seq_set_queue_tempo(snd_seq_t *seq, int q, snd_seq_queue_tempo_t *tempo)
{
    if (q != 0 || !seq->queue.allocated) return -EINVAL;
    if (tempo->ppq <= 0 || tempo->tempo == 0 || tempo->skew_base == 0) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    rebase_queue(&seq->queue);
    seq->queue.tempo = *tempo;
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

/* Timer choice is accepted and has no effect: the queue follows the monotonic clock. */
EXPORT size_t snd_seq_queue_timer_sizeof(void) { return sizeof(snd_seq_queue_timer_t); }
EXPORT void snd_seq_queue_timer_set_id(snd_seq_queue_timer_t *info, const snd_timer_id_t *id) { (void)info; (void)id; }
EXPORT void snd_seq_queue_timer_set_type(snd_seq_queue_timer_t *info, snd_seq_queue_timer_type_t type) { info->type = type; }
EXPORT int snd_seq_set_queue_timer(snd_seq_t *seq, int q, snd_seq_queue_timer_t *timer)
{
    (void)seq; (void)q; (void)timer;
    return 0;
}

/* ---- removing scheduled events: nothing waits, since every event is logged when sent ---- */

EXPORT size_t snd_seq_remove_events_sizeof(void) { return sizeof(snd_seq_remove_events_t); }
EXPORT void snd_seq_remove_events_set_channel(snd_seq_remove_events_t *info, int channel) { info->channel = channel; }
EXPORT void snd_seq_remove_events_set_condition(snd_seq_remove_events_t *info, unsigned int flags) { info->condition = flags; }
EXPORT void snd_seq_remove_events_set_queue(snd_seq_remove_events_t *info, int queue) { info->queue = queue; }
EXPORT void snd_seq_remove_events_set_tag(snd_seq_remove_events_t *info, int tag) { info->tag = tag; }
EXPORT void snd_seq_remove_events_set_time(snd_seq_remove_events_t *info, const snd_seq_timestamp_t *time) { (void)info; (void)time; }
EXPORT int snd_seq_remove_events(snd_seq_t *seq, snd_seq_remove_events_t *info)
{
    (void)seq; (void)info;
    return 0;
}

/* ---- output: every event is logged when the client hands it over ---- */

static void log_event(snd_seq_t *seq, const snd_seq_event_t *ev, int direct)
{
    char fields[160];
    const int ch = ev->data.note.channel + 1;
    switch (ev->type) {
    case SND_SEQ_EVENT_CONTROLLER:
        snprintf(fields, sizeof fields, "cc ch=%d num=%u val=%d", ch, ev->data.control.param, ev->data.control.value);
        break;
    case SND_SEQ_EVENT_PGMCHANGE:
        snprintf(fields, sizeof fields, "pgm ch=%d val=%d", ch, ev->data.control.value);
        break;
    case SND_SEQ_EVENT_NOTEON:
        snprintf(fields, sizeof fields, "noteon ch=%d note=%u vel=%u", ch, ev->data.note.note, ev->data.note.velocity);
        break;
    case SND_SEQ_EVENT_NOTEOFF:
        snprintf(fields, sizeof fields, "noteoff ch=%d note=%u vel=%u", ch, ev->data.note.note, ev->data.note.velocity);
        break;
    case SND_SEQ_EVENT_KEYPRESS:
        snprintf(fields, sizeof fields, "keypress ch=%d note=%u val=%u", ch, ev->data.note.note, ev->data.note.velocity);
        break;
    case SND_SEQ_EVENT_CHANPRESS:
        snprintf(fields, sizeof fields, "chanpress ch=%d val=%d", ch, ev->data.control.value);
        break;
    case SND_SEQ_EVENT_PITCHBEND:
        snprintf(fields, sizeof fields, "pitchbend ch=%d val=%d", ch, ev->data.control.value);
        break;
    case SND_SEQ_EVENT_SYSEX: {
        int used = snprintf(fields, sizeof fields, "sysex bytes=");
        const unsigned char *bytes = ev->data.ext.ptr;
        for (unsigned int i = 0; bytes && i < ev->data.ext.len && used < (int)sizeof fields - 3; ++i)
            used += snprintf(fields + used, sizeof fields - used, "%02x", bytes[i]);
        break;
    }
    default:
        snprintf(fields, sizeof fields, "other code=%d", ev->type);
        break;
    }
    pthread_mutex_lock(&seq->lock);
    const int scheduled = !direct && ev->queue == 0 && snd_seq_ev_is_tick(ev) && !snd_seq_ev_is_direct(ev);
    const snd_seq_tick_time_t tick = scheduled ? ev->time.tick : queue_tick(&seq->queue);
    char name[NAME_SIZE];
    copy_name(name, port_name(seq, ev->source.port));
    pthread_mutex_unlock(&seq->lock);
    char text[LINE_SIZE];
    snprintf(text, sizeof text, "ms=%.0f tick=%u port=%s %s", (now_seconds() - load_seconds) * 1000.0, tick,
             name, fields);
    write_line(1, text);
}

EXPORT int snd_seq_event_output(snd_seq_t *seq, snd_seq_event_t *ev)
{
    log_event(seq, ev, 0);
    return 0;
}

EXPORT int snd_seq_event_output_direct(snd_seq_t *seq, snd_seq_event_t *ev)
{
    log_event(seq, ev, 1);
    return (int)sizeof *ev;
}

EXPORT int snd_seq_drain_output(snd_seq_t *seq) { (void)seq; return 0; }
EXPORT int snd_seq_drop_output(snd_seq_t *seq) { (void)seq; return 0; }
EXPORT int snd_seq_free_event(snd_seq_event_t *ev) { (void)ev; return 0; }

/* ---- input ---- */

EXPORT int snd_seq_poll_descriptors_count(snd_seq_t *seq, short events)
{
    (void)seq;
    return (events & POLLIN) ? 1 : 0;
}

EXPORT int snd_seq_poll_descriptors(snd_seq_t *seq, struct pollfd *pfds, unsigned int space, short events)
{
    if (space < 1 || !(events & POLLIN)) return 0;
    pfds[0].fd = seq->wake_pipe[0];
    pfds[0].events = POLLIN;
    pfds[0].revents = 0;
    return 1;
}

EXPORT int snd_seq_event_input_pending(snd_seq_t *seq, int fetch_sequencer)
{
    (void)fetch_sequencer;
    pthread_mutex_lock(&seq->lock);
    const int pending = (int)(seq->ring_write - seq->ring_read);
    pthread_mutex_unlock(&seq->lock);
    return pending;
}

/* Hands out the oldest waiting event; it stays valid until the next call, as alsa-lib's does. */
EXPORT int snd_seq_event_input(snd_seq_t *seq, snd_seq_event_t **ev)
{
    pthread_mutex_lock(&seq->lock);
    if (seq->ring_write == seq->ring_read) {
        pthread_mutex_unlock(&seq->lock);
        *ev = NULL;
        return -EAGAIN;
    }
    seq->delivered = seq->ring[seq->ring_read++ % INPUT_RING];
    char wake;
    if (read(seq->wake_pipe[0], &wake, 1) < 0) { /* already drained */ }
    const int left = (int)(seq->ring_write - seq->ring_read);
    pthread_mutex_unlock(&seq->lock);
    *ev = &seq->delivered;
    return left * (int)sizeof(snd_seq_event_t);
}

EXPORT int snd_seq_drop_input(snd_seq_t *seq)
{
    pthread_mutex_lock(&seq->lock);
    seq->ring_read = seq->ring_write;
    char wake[64];
    while (read(seq->wake_pipe[0], wake, sizeof wake) > 0) {}
    pthread_mutex_unlock(&seq->lock);
    return 0;
}
