#pragma once
// The engine form: owns the serial line, the modem call and every byte of the
// engine's data, and runs one step of the state machine per 100 ms tick.
#include <cstdint>
#include <string>

#include "engine/protocol.h"
#include "platform/comms/com_port.h"
#include "platform/comms/dialer_dialog.h"
#include "platform/comms/modem.h"
#include "platform/comms/tapi_device.h"
#include "platform/comms/tapi_status.h"
#include "platform/os/media_player.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

// Engine states.
constexpr int32_t esIdle = 0;
constexpr int32_t esStart = 1;
constexpr int32_t esConnected = 4;
constexpr int32_t esManagerStart = 100;
constexpr int32_t esPollCycle = 110;  // the poll cycle's first state, its status request
constexpr int32_t esManagerPoll = 114;
constexpr int32_t esSendCommand = 120;
constexpr int32_t esDownload = 130;
constexpr int32_t esReadManagerParams = 150;
constexpr int32_t esUploadParams = 199;
constexpr int32_t esSendParamChange = 206;
constexpr int32_t esDirectStart = 299;
constexpr int32_t esDirectPoll = 306;
constexpr int32_t esLinkLost = 1000;
constexpr int32_t esClose = 1001;
constexpr int32_t esCloseEnd = 1006;

// The reason the close sequence reports.
constexpr int32_t leNone = -1;
constexpr int32_t leLost = 1;
constexpr int32_t leDialFailed = 2;
constexpr int32_t lePortInUse = 3;
constexpr int32_t leNoPort = 4;

// Room status codes.
constexpr int32_t stReady = 0;
constexpr int32_t stDelay = 1;
constexpr int32_t stPause = 2;
constexpr int32_t stOn = 3;
constexpr int32_t stDirty = 4;
constexpr int32_t stFan = 5;
constexpr int32_t stScan = 99;

// Room types.
constexpr int32_t btIntercom = 18;
constexpr int32_t btIrLamp = 45;
constexpr int32_t btNone = 201;
constexpr int32_t btLimit = 200;
constexpr int32_t btLimitWide = 255;
constexpr int32_t VersionNotRead = 9999;
constexpr int RoomCount = 64;
constexpr int RoomTableSize = 200;
constexpr int CommandSlotCount = 200;
constexpr int SlotScanCount = 129;  // slots 0 to 128
constexpr int ManagerSlot = 0;
constexpr int ManagerParamCount = 64;
constexpr int32_t drNone = -1;
constexpr int32_t drStop = 0;
constexpr int ReplyTimeoutTicks = 100;  // a wait that has taken more ticks than this fails
constexpr int RetryLimit = 8;           // a failure count above this ends the link

// The engine's data, in declaration order. It lives for the run; a connection's first
// steps set again only what a connection must not inherit. One block, so that a test can
// start from a fresh program's data.
struct TEngineData {
  int32_t SendingSlot = 0;
  int32_t RetryCount = 0;
  int32_t WaitTicks = 0;
  uint8_t IoBuffer[kIoBufferSize] = {};
  int32_t RefreshTicks = 0;
  int32_t TypeLimit = 0;
  int32_t LinkError = 0;
  int32_t FirmwareVersion = 0;
  int32_t ApplicationVersion = 0;
  int32_t BedType[RoomTableSize] = {};
  int32_t BedVersion[RoomTableSize] = {};
  int32_t BedMaxTime[RoomTableSize] = {};
  int32_t BedFacial[RoomTableSize] = {};
  int32_t BedTime[RoomTableSize] = {};
  int32_t BedStatus[RoomTableSize] = {};
  uint16_t ManagerParams[ManagerParamCount] = {};
  TCommandSlot CommandSlots[CommandSlotCount] = {};
  int32_t EngineState = 0;
  uint8_t ManagerParamsRequest = 0;
  uint8_t CloseRequest = 0;
  int32_t RestartTicks = 0;
  uint8_t DownloadRequest = 0;
  int32_t BlockBytes = 0;
  int32_t DownloadAddress = 0;
  char ImagePath[60] = {};
  int32_t ImageFile = 0;
  // Indexed by bed number (1 to 64) and parameter number (1 to 100); index 0 unused.
  uint16_t BedParams[65][101] = {};
  uint8_t UploadParamsRequest = 0;
  uint8_t ParamChangeRequest = 0;
  uint8_t StopUploadRequest = 0;
  uint8_t UploadParamNo = 0;
  uint8_t ParamChangeNo = 0;
  uint8_t UploadLastParam = 0;
  uint8_t ParamChangeBed = 0;
  int32_t DirectSessionRequest = 0;
  int32_t DirectParamNo = 0;
  int32_t DirectBed = 0;
  int32_t DirectType = 0;
  int32_t DirectVersion = 0;
  int32_t DirectMaxTime = 0;
  int32_t DirectStatus = 0;
  int32_t DirectTime = 0;
  int32_t DirectParams[65] = {};
  int32_t DirectChangeValue = 0;
  int32_t DirectChangeNo = 0;
  int32_t IntercomBusy = 0;
  int32_t IntercomRoom = 0;
  uint8_t PlaybackDone = 0;

  // Beyond the data table, state that the steps keep between ticks.
  // True while IoBuffer's first data byte came from the Data reply of bed 1's lock
  // parameter, so no text may show it.
  bool LockByteInBuffer = false;
  // The code that state 120 sent; state 121 acts on it whatever the slot holds by then.
  uint8_t SentCode = 0;
  // The firmware block being sent, held aside: a reply is read over IoBuffer from its
  // first byte and may cover the data area, so a block sent again is put back from here.
  bool SentBlockAcknowledged = false;  // the block sent before was acknowledged (or none was)
  bool ImageOpen = false;  // ImageFile is a handle the download opened and has not closed
  uint8_t SentBlock[kFrameDataLength] = {};
  // The image's size when it was opened, and how much of it the blocks have read: a
  // file that changes under the transfer is caught by its reads.
  int64_t ImageSize = 0;
  int64_t ImageBytesRead = 0;
  // The media player's notification said the message could not be played: the next
  // intercom step disables the intercom as for a missing file.
  bool PlaybackFailed = false;
  // The engine's own box is up with the timer stopped: a line lost meanwhile ends the
  // link once the box is closed, not under it.
  bool OwnBoxUp = false;
};

class TTimerForm : public TForm, public TEngineData {
 public:
  TTimerForm();
  ~TTimerForm() override;

  // Components, in declaration order.
  TTimer Timer1{100, false};
  TApdTapiDevice ApdTapiDevice1;
  TApdComPort ApdComPort1;
  TApdTapiStatus ApdTapiStatus1;
  TApdDialerDialog ApdDialerDialog1;
  TApdModem ApdModem1;
  TMediaPlayer MediaPlayer1;

  // Handlers.
  void Timer1Timer();
  void ApdTapiDevice1TapiConnect();
  void ApdTapiDevice1TapiFail();
  void ApdTapiDevice1TapiPortClose();
  void ApdModem1ModemIsConnected();
  void ApdComPort1ClosedByError();
  void MediaPlayer1Notify();

  // Protocol failure: log, step back, count.
  void CommsRetry(const char* reason);
  // The reply wait: counts the tick (and the timeout), and reads the reply into
  // IoBuffer when at least `length` bytes wait. True when a reply was read.
  bool WaitForReply(int length);
  void RefreshManagerGrid();
  // A room holds a bed when its type is below the type limit (signed comparison).
  bool BedPresent(int room) const { return BedType[room] < TypeLimit; }

  // Frame senders.
  void SendTimerFrame(uint8_t command, uint8_t timer, uint8_t p1, uint8_t p2, uint8_t p3);
  void SendMemoryRequest(uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint8_t o5);
  void SendManagerCommand(uint8_t code, uint8_t op1, uint8_t op2, uint8_t op3, uint8_t op4,
                          uint8_t op5);
  void SendProgramFrame(uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint8_t o5);
  void SendBootEnter();
  void SendBootBlock(uint32_t address);
  void SendBootStart();

  // Writes the status window's action text.
  void Action(const std::string& text);
  // Inserts a line at the top of the activity log.
  void Log(const std::string& line);
};

extern TTimerForm* TimerForm;

// Binds the link components' events to the engine form's handlers.
void BindLinkEvents(TTimerForm& f);
