// Drawings from the Lucide icon set (ISC licence), bundled from the lucide-static package: only the
// ones named here reach the build, and nothing is fetched at run time.
import {
  Activity,
  ArrowLeft,
  Bell,
  BookUser,
  Calendar,
  CalendarCheck,
  CalendarOff,
  ChartColumn,
  Check,
  ChevronRight,
  CircleArrowUp,
  CircleCheck,
  CircleQuestionMark,
  CircleStop,
  CircleX,
  Clock,
  Copy,
  CreditCard,
  DoorOpen,
  Download,
  Ellipsis,
  FileText,
  Flag,
  Folder,
  Forward,
  Funnel,
  Hash,
  Headset,
  House,
  Image,
  Inbox,
  Info,
  Laptop,
  ListChecks,
  Lock,
  Maximize2,
  MessageSquare,
  Mic,
  Minimize2,
  Minus,
  MonitorSmartphone,
  Moon,
  Paperclip,
  Pause,
  Pencil,
  Phone,
  PhoneCall,
  PhoneForwarded,
  PhoneIncoming,
  PhoneMissed,
  PhoneOutgoing,
  Pin,
  Play,
  Plus,
  Power,
  Printer,
  RefreshCw,
  Reply,
  Search,
  SendHorizontal,
  Settings,
  Shield,
  Smartphone,
  Smile,
  Sparkles,
  Square,
  Sun,
  Trash2,
  TriangleAlert,
  User,
  UserPlus,
  Users,
  UsersRound,
  Voicemail,
  WifiOff,
  X,
} from "lucide-static";

/** The application's icon ids and the Lucide drawing each one wears. */
export const ICONS = {
  // navigation
  "i-home": House,
  "i-phone": Phone,
  "i-live": Activity,
  "i-voicemail": Voicemail,
  "i-message": MessageSquare,
  "i-list-checks": ListChecks,
  "i-fax": Printer,
  "i-contacts": BookUser,
  "i-calendar": Calendar,
  "i-calendar-check": CalendarCheck,
  "i-team": UsersRound,
  "i-door": DoorOpen,
  "i-device": Smartphone,
  "i-people": Users,
  "i-clock": Clock,
  "i-forward": PhoneForwarded,
  "i-mic": Mic,
  "i-forward-mine": Forward,
  "i-my-devices": MonitorSmartphone,
  "i-chart": ChartColumn,
  "i-help": CircleQuestionMark,
  // caption and window
  "i-min": Minus,
  "i-max": Square,
  "i-restore": Copy,
  "i-close": X,
  "i-power": Power,
  "i-update": CircleArrowUp,
  "i-dots": Ellipsis,
  // calls and messages
  "i-calls": PhoneCall,
  "i-in": PhoneIncoming,
  "i-out": PhoneOutgoing,
  "i-missed": PhoneMissed,
  "i-desk": Headset,
  "i-send": SendHorizontal,
  "i-attach": Paperclip,
  "i-image": Image,
  "i-doc": FileText,
  "i-reply": Reply,
  "i-smile": Smile,
  "i-play": Play,
  "i-pause": Pause,
  "i-stop": CircleStop,
  "i-flag": Flag,
  "i-pin": Pin,
  "i-bell": Bell,
  // actions
  "i-search": Search,
  "i-plus": Plus,
  "i-edit": Pencil,
  "i-trash": Trash2,
  "i-copy": Copy,
  "i-download": Download,
  "i-refresh": RefreshCw,
  "i-back": ArrowLeft,
  "i-chevron": ChevronRight,
  "i-expand": Maximize2,
  "i-collapse": Minimize2,
  "i-check": Check,
  "i-user-plus": UserPlus,
  "i-filter": Funnel,
  // states
  "i-alert": TriangleAlert,
  "i-info": Info,
  "i-lock": Lock,
  "i-shield": Shield,
  "i-check-circle": CircleCheck,
  "i-x-circle": CircleX,
  "i-calendar-off": CalendarOff,
  "i-wifi-off": WifiOff,
  "i-spark": Sparkles,
  "i-inbox": Inbox,
  // other things
  "i-user": User,
  "i-numbers": Hash,
  "i-laptop": Laptop,
  "i-folder": Folder,
  "i-billing": CreditCard,
  "i-settings": Settings,
  "i-sun": Sun,
  "i-moon": Moon,
} as const;

export type IconId = keyof typeof ICONS;
export type IconSize = 12 | 14 | 16 | 18 | 20 | 24 | 32;

export const SPRITE_ID = "kd-icon-sprite";

/** Thinner strokes as the drawing grows, so every size reads with the same weight. */
export function strokeFor(size: number): number {
  if (size <= 12) return 2.25;
  if (size <= 18) return 2;
  if (size <= 24) return 1.75;
  return 1.5;
}

const INNER = /<svg[^>]*>([\s\S]*?)<\/svg>/;

/** One symbol per id: the drawing without its own wrapper, so the size and stroke come from the use. */
export function spriteMarkup(): string {
  return Object.entries(ICONS)
    .map(
      ([id, svg]) => `<symbol id="${id}" viewBox="0 0 24 24">${(INNER.exec(svg)?.[1] ?? "").trim()}</symbol>`,
    )
    .join("");
}

/** Puts the icon set into the document once; later calls do nothing while it is there. */
export function installIcons(doc: Document = document): void {
  if (doc.getElementById(SPRITE_ID)) return;
  const sprite = doc.createElementNS("http://www.w3.org/2000/svg", "svg");
  sprite.id = SPRITE_ID;
  sprite.setAttribute("aria-hidden", "true");
  sprite.setAttribute("width", "0");
  sprite.setAttribute("height", "0");
  sprite.setAttribute("style", "position:absolute;width:0;height:0;overflow:hidden");
  // The markup is this module's own constant drawings, never outside text.
  sprite.innerHTML = spriteMarkup();
  doc.body.prepend(sprite);
}

export interface IconProps {
  id: IconId;
  size?: IconSize;
  className?: string;
}

/**
 * Draws one icon from the sprite. Icons are never read out or focused: the control around one
 * carries the accessible name, so nothing is said twice.
 */
export function Icon({ id, size = 16, className }: IconProps) {
  return (
    <svg
      className={className ? `icon ${className}` : "icon"}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeFor(size)}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <use href={`#${id}`} />
    </svg>
  );
}
