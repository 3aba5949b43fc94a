object FrmAbout: TFrmAbout
  Left = 242
  Top = 120
  BorderStyle = bsDialog
  Caption = 'About ZQV Brantel'
  ClientHeight = 195
  ClientWidth = 322
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -10
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = True
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object BvlFrame: TBevel
    Left = 8
    Top = 8
    Width = 305
    Height = 144
    Shape = bsFrame
  end
  object LblProductName: TZQVLabel
    Left = 77
    Top = 23
    Width = 219
    Height = 38
    AutoSize = False
    Caption = 'ZQV Brantel'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clNavy
    Font.Height = -25
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    LabelStyle = lsRaisedShadow
    ParentFont = False
  end
  object ImgLogoIcon: TImage
    Left = 25
    Top = 20
    Width = 41
    Height = 42
    Picture = MainIcon
  end
  object LblVersion: TLabel
    Left = 77
    Top = 61
    Width = 53
    Height = 13
    Caption = 'Version 1.1'
  end
  object LblCopyright: TLabel
    Left = 77
    Top = 82
    Width = 218
    Height = 13
    Caption = 'Copyright (c) Example Organization'
  end
  object LblHomePage: TLabel
    Left = 77
    Top = 106
    Width = 59
    Height = 13
    Caption = 'Home Page:'
  end
  object LblEMail: TLabel
    Left = 77
    Top = 121
    Width = 31
    Height = 13
    Caption = 'E-mail:'
  end
  object LblUrlHomePage: TZQVUrlLabel
    Left = 145
    Top = 106
    Width = 120
    Height = 13
    Cursor = crZQVHandPoint
    Caption = 'https://www.example.org/'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    ParentFont = False
  end
  object LblUrlEMail: TZQVUrlLabel
    Left = 145
    Top = 121
    Width = 100
    Height = 13
    Cursor = crZQVHandPoint
    Caption = 'brantel@example.org'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    ParentFont = False
    URL = 'mailto:brantel@example.org'
  end
  object BtnOk: TCorelButton
    Left = 122
    Top = 162
    Width = 78
    Height = 23
    Caption = 'OK'
    Default = True
    Cancel = True
    ModalResult = 1
    TabOrder = 0
  end
end
